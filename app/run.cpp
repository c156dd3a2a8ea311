#include "app/run.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/backends.h"
#include "app/daemonize.h"
#include "app/frame_writer.h"
#include "app/language.h"
#include "app/program_names.h"
#include "app/record_space.h"
#include "app/set_password.h"
#include "app/terminate.h"
#include "app/unlock.h"
#include "lock/account_check.h"
#include "lock/readiness.h"
#include "lock/locker.h"
#include "lock/instance.h"
#include "lock/no_dump.h"
#include "platform/kernel/signals.h"
#include "platform/png/png_io.h"
#include "platform/backend/relayed/relayed.h"
#include "platform/backend/x11/x11.h"
#include "platform/port.h"
#include "module/module.h"

namespace app {

namespace {

// The recording folder is made when missing (one level, as mkdir does).
bool PrepareRecordFolder(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "--record: " + dir + " is not a folder";
        return false;
    }
    if (mkdir(dir.c_str(), 0777) != 0) {
        error = "--record: cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The back end could not be had, or could not take the screen.
int Refused(const std::string& error, int exitCode, bool saverMode) {
    // Stopped while it was still taking the screen: the ending asked for, not a failure.
    if (win::backend::signals::Received()) return saverMode ? 0 : 1;
    std::cerr << kProgramName << ": " << error << "\n";
    return exitCode;
}

}  // namespace

std::unique_ptr<win::backend::Backend> MakeBackend(const Options& options, std::string& error, int& exitCode,
                                                   bool lock, uint16_t speed) {
    using namespace win::backend;
    resources::Install();  // the back ends may show the module's icon
    exitCode = 2;
    BackendInputs inputs;
    inputs.lock = lock;
    if (!options.desktop.empty()) {
        Picture desktop;
        if (!ReadPng(options.desktop, desktop, error)) return nullptr;
        inputs.desktop = std::move(desktop);
    }
    if (!options.record.empty() && !PrepareRecordFolder(options.record, error)) return nullptr;
    if (!options.script.empty() && !LoadScript(options.script, inputs.script, error)) return nullptr;
    const std::optional<uint64_t> frames = FramesAtMost(options, inputs.script, speed);
    exitCode = 1;
    auto backend = BackendOf(options.backend).open(options, std::move(inputs), error);
    // The screen's size is known once the back end is open; nothing is shown yet.
    if (backend && frames && *frames > 0) {
        error = RecordRoomProblem(options.record, *frames, backend->Screen().width, backend->Screen().height);
        if (!error.empty()) {
            exitCode = 2;
            return nullptr;
        }
    }
    return backend;
}

int Run(const Options& options, std::unique_ptr<win::backend::Backend> backend, bool anotherInstance) {
    const bool saverMode = IsSaverCommandLine(options.commandLine);
    resources::Install();
    // A second saver ends at once; it must neither cover the screen nor take the input.
    const win::port::Show show = saverMode && !anotherInstance ? win::port::Show::Cover : win::port::Show::Windows;
    std::string error;
    if (!win::port::Start(std::move(backend), show, error)) return Refused(error, 1, saverMode);

    uint32_t ticks = 0;
    bool recordFailed = false;
    std::optional<FrameWriter> recorder;
    if (!options.record.empty()) recorder.emplace(options.record);
    win::port::SetAfterDispatch([&](const win::MSG& msg) {
        if (msg.message != win::WM_TIMER || SaverWindow == 0 || msg.hwnd != SaverWindow) return;
        ++ticks;
        if (recorder && !recordFailed) {
            recorder->Add(ticks, win::port::CurrentBackend().Screen());
            if (std::string error = recorder->Error(); !error.empty()) {
                std::cerr << kProgramName << ": " << error << "\n";
                recordFailed = true;
                CloseSaverWindow();
            }
        }
        if (options.ticks && ticks == *options.ticks) CloseSaverWindow();
    });
    win::port::SetTerminateHandler([saverMode] { EndRun(saverMode); });

    int code = SaverWinMain(1, anotherInstance ? 1 : 0, options.commandLine.c_str(), win::SW_SHOWNORMAL);
    win::port::SetAfterDispatch(nullptr);
    win::port::SetTerminateHandler(nullptr);
    // The last frames may still be on their way to the files.
    if (std::string error = recorder && !recordFailed ? recorder->Finish() : ""; !error.empty()) {
        std::cerr << kProgramName << ": " << error << "\n";
        recordFailed = true;
    }
    win::port::Stop();
    return recordFailed ? 1 : code;
}

void ApplySettings(const Options& options) {
    ResetModuleState();  // a run starts from the module as it was loaded
    win::port::SetProgramNames(ProgramNames());
    if (options.seed) win::port::ForceSeed(*options.seed);
    if (!options.profileDir.empty()) win::port::SetProfileDir(options.profileDir);
}

// A saver on a real display is a lock: this process becomes the small locker that holds the
// display, and the saver runs beside it in a process of its own (lock/locker.h).
int RunLocked(const Options& options, char** argv, int argc, lock::DisplayClaim& claim,
              const module::Settings& read, const std::string& accountHelper, lock::Readiness& readiness) {
    lock::LockerOptions locker;
    module::Settings settings = read;
    // Only the account's password ends the run: it is protected, whatever the profile says.
    if (!accountHelper.empty()) settings.protectedOn = true;
    locker.settings = settings;  // the locker keeps it for the whole run
    locker.accountHelper = accountHelper;
    locker.covered = [&readiness] { readiness.Ready(); };
    std::string error;
    int exitCode = 0;
    auto backend = MakeBackend(options, error, exitCode, settings.protectedOn, settings.speed);
    if (!backend) return Refused(error, exitCode, true);
    locker.argv.assign(argv, argv + argc);
    locker.endsByTicks = options.ticks.has_value();
    locker.programName = kProgramName;
    locker.lockFdVariable = kLockFdVariable;
    locker.claim = &claim;
    return lock::RunLocker(std::move(backend), locker);
}

// The saver process under a locker: the module on the locker's shared screen. The locker checks
// typed passwords and decides whether the run ends.
int RunForLocker(const Options& options, std::unique_ptr<win::backend::RelayedBackend> backend,
                 const win::backend::RelayedStart& start) {
    prctl(PR_SET_NAME, kProgramName);  // not "exe", as the start left it
    win::backend::RelayedBackend* relayed = backend.get();
    if (start.cover) {
        // On X it draws on the locker's cover itself: cheaper than a wake of the locker a tick.
        win::backend::X11Options x;
        x.programName = kProgramName;
        x.embedIn = start.cover;
        x.lockerSegment = start.segment;
        x.lockerWidth = relayed->Screen().width, x.lockerHeight = relayed->Screen().height;
        std::string error;
        auto presenter = win::backend::OpenX11(std::move(x), error);
        if (!presenter) {
            std::cerr << kProgramName << ": " << error << "\n";
            return 1;
        }
        relayed->PresentThrough(std::move(presenter));
    }
    const int endFd = fcntl(relayed->ControlFd(), F_DUPFD_CLOEXEC, 0);
    // What the locker said with its last verdict, for the notice.
    auto said = std::make_shared<std::string>();
    win::port::SetLockAuthority(win::port::LockAuthority{
        start.protectedOn, [relayed, said](const char* typed) { return relayed->CheckPassword(typed, said.get()); },
        [said] { return *said; }});
    const int code = Run(options, std::move(backend), false);
    win::port::SetLockAuthority(std::nullopt);
    // Only an ending the module chose is told; anything else is a failure the locker recovers from.
    if (code == 0 && endFd >= 0) win::backend::TellLockerEnd(endFd, code);
    if (endFd >= 0) close(endFd);
    return code;
}

int Main(int argc, char** argv) {
    InstallLanguage();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const char* display = std::getenv("DISPLAY");
    ParseOutcome parsed =
        ParseOptions(args, display && *display, std::getenv("XSCREENSAVER_WINDOW"), WaylandFromEnvironment());
    std::cout << parsed.out << std::flush;
    // A saver process under a locker parses the locker's own command line: what there is to say
    // of it (the compositor fallback) the locker has said.
    if (!parsed.run || !std::getenv(kLockFdVariable)) std::cerr << parsed.err << std::flush;
    if (!parsed.run) return parsed.exitCode;
    const Options& options = parsed.options;

    ApplySettings(options);
    resources::Install();  // the module's names of its settings, for the locker's reading of them
    const bool saverMode = IsSaverCommandLine(options.commandLine);
    const bool realDisplay = options.backend == BackendKind::X11 || options.backend == BackendKind::Wayland;
    std::string error;
    if (!lock::KeepSecretsInProcess(error)) std::cerr << kProgramName << ": " << error << "\n";
    if (options.passwordChange != PasswordChange::None) return ChangePasswordFromStdin(options.passwordChange);
    bool underLocker = false;
    win::backend::RelayedStart start;
    std::unique_ptr<win::backend::RelayedBackend> relayed = win::backend::JoinLocker(kLockFdVariable, underLocker, start, error);
    if (underLocker && !relayed) {
        std::cerr << kProgramName << ": " << error << "\n";
        return 2;
    }
    if (underLocker && (!realDisplay || !saverMode || options.framework || !options.record.empty())) {
        std::cerr << kProgramName << ": a locker starts only the saver on a real display\n";
        return 2;
    }
    // Whoever waits for the lock to hold: taken at once, so that nothing this run starts inherits
    // them. The saver process has the locker's command line but none of its descriptors.
    lock::Readiness readiness;
    if (!underLocker) {
        if (!readiness.TakeFromEnvironment(kSleepLockVariable, error))
            std::cerr << kProgramName << ": " << error << "; it is left alone\n";
        if (options.readyFd && !readiness.Take(*options.readyFd, true, error)) {
            std::cerr << kProgramName << ": --ready-fd: " << error << "\n";
            return 2;
        }
        if (options.daemonize)
            if (std::optional<int> parent = Daemonize(readiness)) return *parent;
    }
    // Only a saver that covers a real screen claims it: a configure dialog left open must not keep
    // a saver from starting. In framework mode the framework decides how many savers run, one per
    // window; a saver process under a locker runs in the locker's place; recordings and headless
    // runs cover no screen of anyone's.
    const bool claims = saverMode && !options.framework && !underLocker && options.record.empty() &&
                        options.backend != BackendKind::Headless;
    lock::DisplayClaim claim = claims ? lock::ClaimFromEnvironment(options.backend == BackendKind::Wayland, kProgramName)
                                      : lock::DisplayClaim();
    const bool anotherInstance = claim.outcome() == lock::DisplayClaim::Outcome::Covered;

    // The module's settings, read once before anything is covered, for whoever needs them: the
    // back end (whether it locks), the locker, the recording's room. The saver process under a
    // locker has the locker's word instead.
    module::Settings settings;
    std::string settingsError;
    bool settingsRead = !saverMode || underLocker || module::ReadSettings(1, settings, settingsError);

    // From here on SIGINT, SIGTERM and SIGHUP end the run as a close or a cancel would.
    win::backend::signals::Install();
    int code = 0;
    if (underLocker) {
        code = RunForLocker(options, std::move(relayed), start);
    } else if (realDisplay && saverMode && !options.framework && !anotherInstance && options.record.empty()) {
        // Recordings are a tool, not a lock: they stay one process. A locker that cannot tell
        // whether protection is on, or how the lock ends, covers nothing.
        Unlock unlock = Unlock::Shared;
        std::string warning, problem;
        if (settingsRead && !ChosenUnlock(options, unlock, warning, settingsError)) settingsRead = false;
        if (!warning.empty()) std::cerr << kProgramName << ": " << warning << "\n";
        const std::string helper = unlock == Unlock::Account ? lock::FindAuthHelper() : std::string();
        if (unlock == Unlock::Account) problem = AccountUnlockProblem(helper);
        if (!settingsRead) {
            std::cerr << kProgramName << ": " << settingsError << "; nothing was covered\n";
            code = 1;
        } else if (!problem.empty()) {
            std::cerr << kProgramName << ": " << problem << "; nothing was covered\n";
            code = 1;
        } else {
            code = RunLocked(options, argv, argc, claim, settings, helper, readiness);
        }
    } else {
        // A running saver of ours covers this display already: that is the lock holding.
        if (anotherInstance) readiness.Ready();
        int exitCode = 0;
        // A recording that covers a real screen still locks when protection is on; a profile that
        // cannot be read counts as protected.
        const bool lock = saverMode && realDisplay && !anotherInstance && (!settingsRead || settings.protectedOn);
        auto backend = MakeBackend(options, error, exitCode, lock, settings.speed);
        code = backend ? Run(options, std::move(backend), anotherInstance) : Refused(error, exitCode, saverMode);
    }
    win::backend::signals::Remove();
    return code;
}

}  // namespace app
