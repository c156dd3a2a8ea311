#include "lock/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lock {

namespace {

// The highest descriptor the fallback loop closes when close_range is not there (kernels before
// 5.9): the descriptor limit, and no more than this when that is unlimited.
constexpr long kHighestFd = 1 << 20;

int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool CloseFrom(unsigned first) {
#ifdef SYS_close_range
    return syscall(SYS_close_range, first, ~0u, 0) == 0;
#else
    (void)first;
    return false;
#endif
}

}  // namespace

ProcessChild::ProcessChild(pid_t pid) : pid_(pid), pidfd_(PidFd(pid)) {}

ProcessChild::~ProcessChild() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, WNOHANG);
    }
    if (pidfd_ >= 0) close(pidfd_);
}

bool ProcessChild::Ended(ChildEnd& end) {
    if (reaped_) return true;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) return false;
    reaped_ = true;
    end = ChildEnd{};
    if (got < 0) end.code = -1;  // not ours to wait for any more: gone all the same
    else if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    else end.code = WEXITSTATUS(status);
    return true;
}

void ProcessChild::Signal(int sig) {
    if (!reaped_) kill(pid_, sig);
}

std::unique_ptr<ProcessChild> Spawn(const Program& program, const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env, const std::vector<int>& fds,
                                    int inOut) {
    // Everything the child needs is made before fork: after it only calls that are safe there.
    std::vector<std::string> argCopy = argv, envCopy = env;
    std::vector<char*> args, envp;
    for (std::string& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);
    for (std::string& s : envCopy) envp.push_back(s.data());
    envp.push_back(nullptr);
    rlimit limit{};
    long highest = kHighestFd;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highest = std::min<long>(static_cast<long>(limit.rlim_cur), kHighestFd);
    const int count = static_cast<int>(fds.size());
    const int* given = fds.data();
    const char* path = program.path.c_str();
    const int programFd = program.fd;
    const pid_t parent = getpid();

    // Until exec the child would run the locker's signal handler and so swallow a signal meant
    // for it: the signals wait, blocked, until it has the default actions.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before);
    const pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) return nullptr;
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // It goes when the locker goes, whatever ends the locker.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // Out of the way of their places first, then into place: the given ones as 3 + i (dup2
        // leaves close-on-exec off), the program's file right after them, closed on exec.
        int moved[16];
        if (count > 16) _exit(127);
        const int programAt = 3 + count;
        for (int i = 0; i < count; ++i)
            if ((moved[i] = fcntl(given[i], F_DUPFD_CLOEXEC, programAt + 1)) < 0) _exit(127);
        const int programMoved = programFd >= 0 ? fcntl(programFd, F_DUPFD_CLOEXEC, programAt + 1) : -1;
        if (programFd >= 0 && programMoved < 0) _exit(127);
        const int inOutMoved = inOut >= 0 ? fcntl(inOut, F_DUPFD_CLOEXEC, programAt + 1) : -1;
        if (inOut >= 0 && (inOutMoved < 0 || dup2(inOutMoved, 0) != 0 || dup2(inOutMoved, 1) != 1)) _exit(127);
        for (int i = 0; i < count; ++i)
            if (dup2(moved[i], 3 + i) != 3 + i) _exit(127);
        if (programFd >= 0 && dup3(programMoved, programAt, O_CLOEXEC) != programAt) _exit(127);
        // Nothing else crosses: not our own descriptors, not those our caller left open to us.
        const int first = programFd >= 0 ? programAt + 1 : programAt;
        if (!CloseFrom(static_cast<unsigned>(first)))
            for (long fd = first; fd < highest; ++fd) close(static_cast<int>(fd));
        if (programFd >= 0) fexecve(programAt, args.data(), envp.data());
        else execve(path, args.data(), envp.data());
        _exit(127);
    }
    return std::make_unique<ProcessChild>(pid);
}

}  // namespace lock
