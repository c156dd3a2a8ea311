// A process the locker starts (the saver process, a check's helper): started with exactly the
// descriptors it is given, and its end learnt without ever waiting for it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace lock {

// How a child ended: its exit code, or the signal that killed it.
struct ChildEnd {
    int code = 0;
    int signal = 0;  // 0: it exited with `code`
};

class Child {
public:
    virtual ~Child() = default;
    // Readable once the process has ended, for the locker's wait; -1 when there is none to wait
    // on, and the caller then looks with Ended on a short deadline of its own.
    virtual int Fd() const = 0;
    // Takes the process's end if it has come; never blocks.
    virtual bool Ended(ChildEnd& end) = 0;
    virtual void Signal(int sig) = 0;
};

// A real process. One that is dropped before its end was taken is killed; it is then taken if it
// has gone already, else left to the system (never waited for).
class ProcessChild : public Child {
public:
    explicit ProcessChild(pid_t pid);
    ~ProcessChild() override;
    ProcessChild(const ProcessChild&) = delete;
    ProcessChild& operator=(const ProcessChild&) = delete;
    int Fd() const override { return pidfd_; }
    bool Ended(ChildEnd& end) override;
    void Signal(int sig) override;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
    int pidfd_ = -1;
    bool reaped_ = false;
};

// What a child runs: the file at `path`, or, when `fd` is not -1, the file that descriptor holds
// open (O_PATH will do), run with fexecve and not passed on.
struct Program {
    std::string path;
    int fd = -1;
};

// Starts `program` with `argv` and `env`; descriptor fds[i] becomes 3 + i in the child, 0 to 2
// stay as they are, and every other descriptor is closed before exec, whatever its close-on-exec
// flag (what the locker inherited from its caller included). The child gets the default action for
// the ending signals, and SIGKILL when the locker dies. With `inOut` (say /dev/null) standard input
// and output are that descriptor instead of the caller's. Null when it cannot be started.
std::unique_ptr<ProcessChild> Spawn(const Program& program, const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env, const std::vector<int>& fds,
                                    int inOut = -1);

}  // namespace lock
