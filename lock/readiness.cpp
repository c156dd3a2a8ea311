/*
 * Descriptors gather in `fds_` through Take, directly or by way of TakeFromEnvironment, and are
 * owned from then on. Ready and Close both close them and clear the list, so the destructor finds
 * nothing left to close after either. KeepAcrossExec changes only the close-on-exec flags and
 * leaves the list as it is.
 */
#include "lock/readiness.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace lock {

Readiness::~Readiness() { Close(); }

void Readiness::Close() {
    for (const Fd& f : fds_) close(f.fd);
    fds_.clear();
}

bool Readiness::Take(int fd, bool newline, std::string& error) {
    const int flags = fd >= 0 ? fcntl(fd, F_GETFD) : -1;
    if (flags < 0) {
        error = win::Fill(win::Tr("descriptor {1} is not open"), {std::to_string(fd)});
        return false;
    }
    fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    // A descriptor already listed keeps its first `newline`: after Take(5, true), Take(5, false)
    // still leaves the newline to be written, and 5 is closed once.
    for (const Fd& f : fds_)
        if (f.fd == fd) return true;
    fds_.push_back(Fd{fd, newline});
    return true;
}

const std::vector<Readiness::Fd>& Readiness::KeepAcrossExec() {
    for (const Fd& f : fds_) fcntl(f.fd, F_SETFD, fcntl(f.fd, F_GETFD) & ~FD_CLOEXEC);
    return fds_;
}

bool Readiness::TakeFromEnvironment(const char* variable, std::string& error) {
    const char* value = std::getenv(variable);
    if (!value) return true;
    const std::string text = value;
    unsetenv(variable);
    int fd = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // The whole text must be one number from 0 up: "7" passes, "7x" leaves a rest, "-1" is
    // negative, and an empty value does not parse.
    if (ec != std::errc() || end != text.data() + text.size() || fd < 0) {
        error = win::Fill(win::Tr("${1} is '{2}', not a descriptor"), {variable, text});
        return false;
    }
    if (!Take(fd, false, error)) {
        error = std::string("$") + variable + ": " + error;
        return false;
    }
    return true;
}

// A waiter that has gone away must not end the lock: SIGPIPE is held back and taken, and a full
// pipe is not waited on.
void Readiness::Ready() {
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    bool broken = false;
    for (const Fd& f : fds_) {
        if (f.newline) {
            fcntl(f.fd, F_SETFL, fcntl(f.fd, F_GETFL) | O_NONBLOCK);
            ssize_t n;
            while ((n = write(f.fd, "\n", 1)) < 0 && errno == EINTR) {
            }
            broken = broken || (n < 0 && errno == EPIPE);
        }
        close(f.fd);
    }
    fds_.clear();
    // The SIGPIPE of a failed write is still pending here; it must be taken before the old mask
    // returns, or it would be delivered then. The zero timeout makes this a poll.
    if (broken) {
        const timespec now{0, 0};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace lock
