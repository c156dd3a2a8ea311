// korvane-locker: the lock on a real display as a program of its own. The program execs it for
// every saver run that covers a real display (lock/handover.h says what it hands over); it reads
// the three settings it needs, opens the X11 or Wayland back end in saver mode alone, and runs
// the lock (lock/locker.h), which starts the saver processes from the program's own file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lock/account_check.h"
#include "lock/handover.h"
#include "lock/helpers.h"
#include "lock/instance.h"
#include "lock/language.h"
#include "lock/locker.h"
#include "lock/no_dump.h"
#include "lock/readiness.h"
#include "lock/settings.h"
#include "platform/backend/wayland/wayland.h"
#include "platform/backend/x11/x11.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

namespace {

constexpr char kName[] = "korvane-locker";

std::unique_ptr<win::backend::Backend> Open(const lock::Handover& h, const lock::Settings& settings,
                                            std::optional<win::backend::Picture> desktop, std::string& error) {
    if (h.wayland) {
        win::backend::WaylandOptions w;
        w.programName = h.programName;
        w.saverMode = true;
        w.lock = settings.protectedOn;
        w.desktop = std::move(desktop);
        w.saverOnly = true;
        return win::backend::OpenWayland(std::move(w), error);
    }
    win::backend::X11Options x;
    x.programName = h.programName;
    x.desktop = std::move(desktop);
    x.saverOnly = true;
    return win::backend::OpenX11(std::move(x), error);
}

int Main(int argc, char** argv) {
    lock::UseLanguageFromProgram();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    lock::Handover h;
    std::string error;
    if (!lock::ParseLockerArguments(args, h, error)) {
        std::fprintf(stderr, "%s: %s\n", kName,
                     win::Fill(win::Tr("{1} (it is started by korvane-bitmap6 for a lock, not by hand)"), {error}).c_str());
        return 2;
    }
    const char* name = h.programName.c_str();
    // From here on SIGINT, SIGTERM and SIGHUP end the run with 0, as a close would.
    win::backend::signals::Install();
    // The inherited descriptors are ours alone from here: none goes on to a saver process. The
    // program's file moves above 3 and 4, where each saver process gets its sockets.
    if (h.desktop >= 0) fcntl(h.desktop, F_SETFD, FD_CLOEXEC);
    const int program = fcntl(h.saverProgram, F_DUPFD_CLOEXEC, 10);
    if (program < 0) {
        std::fprintf(stderr, "%s: %s\n", kName, win::Tr("no program file to start the saver from; nothing was covered"));
        return 2;
    }
    close(h.saverProgram);
    h.saverProgram = program;
    lock::DisplayClaim claim;
    if (h.claimLock >= 0) {
        claim = lock::DisplayClaim::Adopt({h.claimLock, h.claimListen, h.claimKey, h.claimSocket});
        if (!claim.note().empty()) std::fprintf(stderr, "%s: %s\n", name, claim.note().c_str());
    }
    if (!lock::KeepSecretsInProcess(error)) std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    // Whoever waits for the lock to hold, told once every output is covered; no saver process
    // or helper inherits them.
    lock::Readiness readiness;
    for (int fd : h.readyFds) readiness.Take(fd, true, error);
    for (int fd : h.sleepLockFds) readiness.Take(fd, false, error);

    // Read once, before anything is covered; a file that cannot be read covers nothing.
    lock::Settings settings;
    if (!lock::ReadSettings(h.profileDir, settings, error)) {
        std::fprintf(stderr, "%s: %s\n", name, win::Fill(win::Tr("{1}; nothing was covered"), {error}).c_str());
        return 1;
    }
    // Only the account's password ends the run (--unlock=account, or the profile's choice when the
    // command line makes none): then it is protected whatever the profile says, and refused
    // before anything is covered where the check cannot be made.
    const bool account = h.unlock == "account" || (h.unlock.empty() && settings.accountUnlock);
    if (h.unlock.empty() && settings.unlockUnclear)
        std::fprintf(stderr, "%s: %s\n", name,
                     win::Tr("[korvane-bitmap6] Unlock in the profile is neither account nor shared; only the account's password ends the lock"));
    std::string helper;
    if (account) {
        helper = lock::FindHelper(lock::kAuthHelper, lock::OwnFile(), lock::PackageHelperDir(), error);
        if (helper.empty() || !(error = lock::AccountServiceProblem()).empty()) {
            std::fprintf(stderr, "%s: %s\n", name, win::Fill(win::Tr("{1}; nothing was covered"), {error}).c_str());
            return 1;
        }
        settings.protectedOn = true;
    }
    std::optional<win::backend::Picture> desktop;
    if (h.desktop >= 0 && !(desktop = lock::ReadDesktopPicture(h.desktop, error))) {
        std::fprintf(stderr, "%s: %s\n", name, win::Fill(win::Tr("{1}; nothing was covered"), {error}).c_str());
        return 2;
    }
    if (win::backend::signals::Received()) return 0;  // asked to end before anything was covered
    int code = 1;
    if (auto backend = Open(h, settings, std::move(desktop), error)) {
        lock::LockerOptions options;
        options.argv = h.saverArgv;
        options.saverProgram = h.saverProgram;
        options.settings = settings;
        options.endsByTicks = h.endsByTicks;
        options.programName = h.programName;
        options.lockFdVariable = h.lockFdVariable;
        options.claim = &claim;
        if (!helper.empty()) {
            lock::AccountCheckOptions check;
            check.helper = helper;
            check.programName = h.programName;
            options.makeChecker = [check] { return std::make_unique<lock::AccountCheck>(check); };
        }
        options.covered = [&readiness] { readiness.Ready(); };
        code = lock::RunLocker(std::move(backend), options);
    } else if (win::backend::signals::Received()) {
        code = 0;  // stopped while it was still opening: the ending asked for
    } else {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    }
    win::backend::signals::Remove();
    return code;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
