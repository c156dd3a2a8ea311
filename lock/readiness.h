// Telling whoever started the lock that it holds: an idle daemon that waits for it before the
// machine sleeps. Each descriptor is told once, when every output is covered and the input held:
// a newline written and then closed (--ready-fd, the pipe of --daemonize) or only closed
// ($XSS_SLEEP_LOCK_FD). From the moment they are taken they are close-on-exec, so that neither
// the saver process nor the password helper ever holds one; a run that ends without the lock
// holding closes them without a newline.
#pragma once

#include <string>
#include <vector>

namespace lock {

class Readiness {
public:
    Readiness() = default;
    Readiness(const Readiness&) = delete;
    Readiness& operator=(const Readiness&) = delete;
    ~Readiness();

    // Takes `fd`, which must be open; false with `error` when it is not. `newline`: it is written
    // to before it is closed.
    bool Take(int fd, bool newline, std::string& error);
    // Takes the descriptor that $`variable` names, when it names an open one, and removes the
    // variable from the environment either way. False with `error` for a value that names none.
    bool TakeFromEnvironment(const char* variable, std::string& error);
    // Tells every descriptor taken, once.
    void Ready();
    struct Fd {
        int fd;
        bool newline;
    };
    // The descriptors taken, made to survive an exec (into the locker, which takes them again);
    // still closed by this one if the exec does not happen.
    const std::vector<Fd>& KeepAcrossExec();
    // Closes every descriptor taken without a word (another process tells them).
    void Close();
    bool Empty() const { return fds_.empty(); }

private:
    std::vector<Fd> fds_;
};

}  // namespace lock
