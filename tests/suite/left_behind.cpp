// The unit tests share one process. After each test the platform's records and settings and the
// module's variables are renewed here, so that the next test starts as a fresh process would. What
// belongs to the process itself (environment, current folder, umask, signal handlers and mask,
// descriptors, threads) the test must put back itself: one that leaves any of it changed fails
// here, by name, and the process gets it back so that the tests after it do not fail instead.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module/common/module_state.h"
#include "platform/port.h"
#include "platform/state.h"

extern char** environ;

namespace {

struct ProcessState {
    std::map<std::string, std::string> environment;
    std::string folder;
    mode_t umask = 0;
    std::map<int, struct sigaction> handlers;
    sigset_t mask{};
    std::set<int> descriptors;
    size_t threads = 0;
};

std::set<int> EntriesOf(const char* folder) {
    std::set<int> out;
    DIR* dir = opendir(folder);
    if (!dir) return out;
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const int n = std::atoi(e->d_name);
        if (n != own) out.insert(n);
    }
    closedir(dir);
    return out;
}

ProcessState Take() {
    ProcessState s;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) s.environment[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    char folder[4096];
    if (getcwd(folder, sizeof folder)) s.folder = folder;
    s.umask = umask(0);
    umask(s.umask);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction sa {};
        if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &sa) == 0) s.handlers[sig] = sa;
    }
    pthread_sigmask(SIG_BLOCK, nullptr, &s.mask);
    s.descriptors = EntriesOf("/proc/self/fd");
    s.threads = EntriesOf("/proc/self/task").size();
    return s;
}

// The C library adds its restorer flag (SA_RESTORER, which its headers do not name) to every
// action it sets, even to one put back as it was.
constexpr int kRestorer = 0x04000000;

bool SameHandler(const struct sigaction& a, const struct sigaction& b) {
    if (a.sa_handler != b.sa_handler) return false;
    if (a.sa_handler == SIG_DFL || a.sa_handler == SIG_IGN) return true;
    return (a.sa_flags & ~kRestorer) == (b.sa_flags & ~kRestorer);
}

// Says what differs from `before` and puts it back.
std::vector<std::string> Restore(const ProcessState& before, const ProcessState& now) {
    std::vector<std::string> changed;
    for (const auto& [name, value] : now.environment) {
        auto was = before.environment.find(name);
        if (was == before.environment.end()) {
            changed.push_back("environment variable " + name + " was set");
            unsetenv(name.c_str());
        } else if (was->second != value) {
            changed.push_back("environment variable " + name + " was changed");
            setenv(name.c_str(), was->second.c_str(), 1);
        }
    }
    for (const auto& [name, value] : before.environment) {
        if (now.environment.count(name)) continue;
        changed.push_back("environment variable " + name + " was removed");
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (now.folder != before.folder) {
        changed.push_back("the current folder is " + now.folder);
        if (chdir(before.folder.c_str()) != 0) changed.push_back("and cannot be put back");
    }
    if (now.umask != before.umask) {
        changed.push_back("the umask was changed");
        umask(before.umask);
    }
    for (const auto& [sig, sa] : before.handlers) {
        auto is = now.handlers.find(sig);
        if (is == now.handlers.end() || SameHandler(is->second, sa)) continue;
        changed.push_back(std::string("the handling of signal ") + strsignal(sig) + " was changed");
        sigaction(sig, &sa, nullptr);
    }
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sigismember(&before.mask, sig) == sigismember(&now.mask, sig)) continue;
        changed.push_back(std::string("the signal mask was changed for ") + strsignal(sig));
        pthread_sigmask(SIG_SETMASK, &before.mask, nullptr);
        break;
    }
    // A descriptor cannot be put back or closed safely by someone who does not own it: said only.
    for (int fd : now.descriptors)
        if (!before.descriptors.count(fd)) changed.push_back("descriptor " + std::to_string(fd) + " was left open");
    // A joined thread may still be listed for a moment after its join returned.
    size_t threads = now.threads;
    for (int i = 0; i < 50 && threads > before.threads; ++i) {
        usleep(2000);
        threads = EntriesOf("/proc/self/task").size();
    }
    if (threads > before.threads) changed.push_back("a thread was left running");
    return changed;
}

class LeftBehind : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { before_ = Take(); }

    void OnTestEnd(const testing::TestInfo&) override {
        if (win::port::Started()) {
            ADD_FAILURE() << "the test left the platform started";
            win::port::Stop();
        }
        if (before_)
            for (const std::string& what : Restore(*before_, Take())) ADD_FAILURE() << "left behind: " << what;
        before_.reset();
        ResetModuleState();
        win::port::ResetSettings();
        win::platform_state::Renew();
    }

    std::optional<ProcessState> before_;
};

[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new LeftBehind);
    return true;
}();

}  // namespace
