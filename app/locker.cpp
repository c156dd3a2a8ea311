#include "app/locker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/options.h"
#include "platform/backend/bounded_input.h"
#include "platform/backend/lock/relay.h"
#include "platform/backend/monotonic.h"
#include "platform/backend/signals.h"
#include "platform/backend/x11/lock_screen.h"

extern char** environ;

namespace app {

namespace {

using win::backend::MonotonicMs;
using win::backend::x11::LockScreen;
using win::backend::x11::RelayedInput;
namespace relay = win::backend::relay;
namespace signals = win::backend::signals;

// Input waiting for a busy saver process; see bounded_input.h for what gives way when it is full.
constexpr size_t kInputRoom = 512;
// A saver process that dies sooner than this after its start counts as failing to start.
constexpr uint64_t kQuickDeathMs = 2000;
// After that many quick deaths in a row, restarts are spaced out: the screen stays covered.
constexpr int kQuickDeathsAllowed = 3;
constexpr uint64_t kRestartPauseMs = 1000;
// How long a saver process asked to end by a signal may take before it is killed.
constexpr uint64_t kEndGraceMs = 3000;

struct IsMove {
    bool operator()(const RelayedInput& in) const { return in.move; }
};

struct SaverProcess {
    pid_t pid = -1;
    int socket = -1;
    uint32_t cover = 0;
    uint64_t startedMs = 0;
    bool ended = false;  // it sent End
    int endCode = 0;
};

class Locker {
public:
    Locker(LockScreen& screen, const std::vector<std::string>& argv) : screen_(screen), argv_(argv) {}
    int Run();

private:
    bool Start();
    void Reap();
    void Flush();
    void Read();
    int PollTimeout(uint64_t now) const;

    LockScreen& screen_;
    const std::vector<std::string>& argv_;
    SaverProcess saver_;
    win::backend::BoundedInput<RelayedInput, IsMove> pending_{kInputRoom};
    uint64_t restartAt_ = 0;
    int quickDeaths_ = 0;
    bool ending_ = false;  // a signal asked the run to end
    uint64_t killAt_ = 0;
    bool finished_ = false;
    int exitCode_ = 0;
};

// The saver process: this program again, with the socket as descriptor 3 and its number in the
// environment. Everything it needs is prepared before fork, so the child only calls what is safe
// there before exec.
bool Locker::Start() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kLockFdVariable, sizeof kLockFdVariable - 1) != 0) env.emplace_back(*e);
    env.push_back(std::string(kLockFdVariable) + "=3");
    std::vector<char*> envp, args;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv = argv_;
    for (std::string& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();

    // Until exec the child would run the locker's signal handler and so swallow a signal meant
    // for it: the signals wait, blocked, until it has the default actions.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before);
    const pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        close(pair[0]), close(pair[1]);
        return false;
    }
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // It goes when the locker goes, whatever ends the locker.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (pair[1] == 3) fcntl(3, F_SETFD, 0);
        else if (dup2(pair[1], 3) != 3) _exit(127);
        execve("/proc/self/exe", args.data(), envp.data());
        _exit(127);
    }
    close(pair[1]);
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    saver_ = SaverProcess{pid, pair[0], screen_.Cover(), MonotonicMs()};
    relay::Message hello;
    hello.type = relay::Type::Hello;
    hello.value = saver_.cover;
    hello.width = screen_.PictureWidth();
    hello.height = screen_.PictureHeight();
    if (!relay::Send(saver_.socket, hello, screen_.PictureFd())) {
        Reap();
        return false;
    }
    screen_.Handed();
    return true;
}

// The saver process is over, or must be: it is killed unless it already ended, then waited for.
void Locker::Reap() {
    if (saver_.pid < 0) return;
    close(saver_.socket);
    if (!saver_.ended) kill(saver_.pid, SIGKILL);
    int status = 0;
    while (waitpid(saver_.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const SaverProcess was = saver_;
    saver_ = SaverProcess{};
    pending_.Clear();
    if (was.ended || ending_) {
        finished_ = true;
        exitCode_ = was.ended ? was.endCode : 0;
        return;
    }
    // Died without ending the run: the screen stays covered and the saver starts again.
    screen_.Blank();
    const uint64_t now = MonotonicMs();
    quickDeaths_ = now - was.startedMs < kQuickDeathMs ? quickDeaths_ + 1 : 0;
    restartAt_ = quickDeaths_ > kQuickDeathsAllowed ? now + kRestartPauseMs : now;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "%s: the saver process died of signal %d; the screen stays locked and it starts again\n",
                     kProgramName, WTERMSIG(status));
    else
        std::fprintf(stderr, "%s: the saver process ended (%d) without ending the run; it starts again\n",
                     kProgramName, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void Locker::Flush() {
    while (saver_.pid >= 0 && !pending_.Empty()) {
        relay::Message m;
        m.type = relay::Type::Input;
        std::memcpy(m.event, pending_.Front().event, sizeof m.event);
        bool wouldBlock = false;
        if (!relay::Send(saver_.socket, m, -1, &wouldBlock)) {
            // A process that ended the run closes the socket after its End, and input may still
            // be on its way to it then: the End is read before the process counts as gone.
            if (!wouldBlock) Read();
            if (!wouldBlock && saver_.pid >= 0) Reap();
            return;
        }
        pending_.Pop();
    }
}

void Locker::Read() {
    for (;;) {
        relay::Message m;
        bool wouldBlock = false;
        if (!relay::Receive(saver_.socket, m, nullptr, &wouldBlock)) {
            if (!wouldBlock) Reap();  // closed: the process is ending or gone
            return;
        }
        if (m.type == relay::Type::End) {
            saver_.ended = true;
            saver_.endCode = static_cast<int>(m.value);
        } else {
            Reap();  // nothing else may come this way
            return;
        }
    }
}

int Locker::PollTimeout(uint64_t now) const {
    uint64_t at = UINT64_MAX;
    if (saver_.pid < 0) at = restartAt_;
    if (ending_ && saver_.pid >= 0) at = killAt_;
    if (at == UINT64_MAX) return -1;
    return at <= now ? 0 : static_cast<int>(std::min<uint64_t>(at - now, 1u << 30));
}

int Locker::Run() {
    while (!finished_) {
        // The cover's own upkeep never waits for the saver process; input for none is dropped.
        // It comes first, so that a server that went away ends the locker before a restart.
        screen_.Pump([&](const RelayedInput& in) {
            if (saver_.pid >= 0) pending_.Push(in);
        });
        uint64_t now = MonotonicMs();
        if (saver_.pid < 0) {
            if (ending_) return 0;
            if (now >= restartAt_ && !Start()) restartAt_ = now + kRestartPauseMs;
            if (finished_) break;
        }
        Flush();
        if (saver_.cover && saver_.cover != screen_.Cover()) Reap();  // its window was destroyed
        if (finished_) break;

        pollfd fds[3] = {{screen_.ConnectionFd(), POLLIN, 0}, {signals::Fd(), POLLIN, 0}, {saver_.socket, POLLIN, 0}};
        if (!pending_.Empty()) fds[2].events |= POLLOUT;
        const nfds_t count = saver_.pid >= 0 ? 3 : 2;
        now = MonotonicMs();
        if (poll(fds, count, PollTimeout(now)) < 0 && errno != EINTR) return 1;
        if ((fds[1].revents & POLLIN) && signals::Take() && !ending_) {
            ending_ = true;
            killAt_ = MonotonicMs() + kEndGraceMs;
            if (saver_.pid >= 0) kill(saver_.pid, SIGTERM);
        }
        if (saver_.pid >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) Read();
        if (saver_.pid >= 0 && ending_ && MonotonicMs() >= killAt_) Reap();
    }
    return exitCode_;
}

}  // namespace

int RunLocker(const std::vector<std::string>& argv, const win::backend::Picture* desktop) {
    std::string error;
    std::unique_ptr<LockScreen> screen = LockScreen::Open(kProgramName, desktop, error);
    if (!screen) {
        // Stopped while it was still taking the screen: the ending asked for, not a failure.
        if (signals::Received()) return 0;
        std::cerr << kProgramName << ": " << error << "\n";
        return 1;
    }
    Locker locker(*screen, argv);
    return locker.Run();
}

bool JoinLocker(LockChannel& channel, bool& joined, std::string& error) {
    const char* value = std::getenv(kLockFdVariable);
    joined = value != nullptr;
    if (!joined) return true;
    const std::string text = value;
    unsetenv(kLockFdVariable);
    error = "not started by a locker of this program (" + std::string(kLockFdVariable) + "=" + text + ")";
    char* end = nullptr;
    const long fd = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || fd < 0 || fd > 1024) return false;
    // Only a sequenced-packet socket whose other end is our parent process is a locker.
    int type = 0;
    socklen_t len = sizeof type;
    ucred peer{};
    socklen_t peerLen = sizeof peer;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET ||
        getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) != 0 || peer.pid != getppid())
        return false;
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    prctl(PR_SET_NAME, kProgramName);  // not "exe", as the restart left it
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    relay::Message hello;
    int pictureFd = -1;
    if (poll(&p, 1, 5000) != 1 || !relay::Receive(static_cast<int>(fd), hello, &pictureFd) ||
        hello.type != relay::Type::Hello || hello.value == 0 || hello.width <= 0 || hello.height <= 0 ||
        hello.width > 32767 || hello.height > 32767) {
        if (pictureFd >= 0) close(pictureFd);
        return false;
    }
    const uint32_t* pixels = relay::MapPicture(pictureFd, hello.width, hello.height);
    close(pictureFd);
    if (!pixels) return false;
    channel.socket = static_cast<int>(fd);
    channel.cover = hello.value;
    channel.picture.width = hello.width;
    channel.picture.height = hello.height;
    channel.picture.pixels.assign(pixels, pixels + static_cast<size_t>(hello.width) * static_cast<size_t>(hello.height));
    relay::UnmapPicture(pixels, hello.width, hello.height);
    fcntl(channel.socket, F_SETFL, fcntl(channel.socket, F_GETFL) | O_NONBLOCK);
    error.clear();
    return true;
}

void TellLockerEnd(const LockChannel& channel, int code) {
    if (channel.socket < 0) return;
    relay::Message end;
    end.type = relay::Type::End;
    end.value = static_cast<uint32_t>(code);
    // The locker reads as fast as it can; a full socket is waited out briefly.
    for (int i = 0; i < 100; ++i) {
        bool wouldBlock = false;
        if (relay::Send(channel.socket, end, -1, &wouldBlock) || !wouldBlock) return;
        pollfd p{channel.socket, POLLOUT, 0};
        poll(&p, 1, 20);
    }
}

}  // namespace app
