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
#include "app/run_kind.h"
#include "app/set_password.h"
#include "app/terminate.h"
#include "lock/handover.h"
#include "lock/helpers.h"
#include "lock/instance.h"
#include "lock/language.h"
#include "lock/no_dump.h"
#include "lock/readiness.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"
#include "platform/png/png_io.h"
#include "platform/backend/relayed/relayed.h"
#include "platform/backend/x11/x11.h"
#include "platform/port.h"
#include "module/module.h"

namespace app {

using win::Fill;

namespace {

// The recording folder is made when missing (one level, as mkdir does).
bool PrepareRecordFolder(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = Fill(Tr("--record: {1} is not a folder"), {dir});
        return false;
    }
    if (mkdir(dir.c_str(), 0777) != 0) {
        error = Fill(Tr("--record: cannot create {1}: {2}"), {dir, std::strerror(errno)});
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

int Run(const Options& options, std::unique_ptr<win::backend::Backend> backend, bool anotherInstance,
        bool underLocker) {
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
                // Under a locker the recording stops and the lock goes on: a saver process that
                // ended for it would only be started again.
                if (!underLocker) CloseSaverWindow();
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
    return recordFailed && !underLocker ? 1 : code;
}

void ApplySettings(const Options& options) {
    ResetModuleState();  // a run starts from the module as it was loaded
    win::port::SetProgramNames(ProgramNames());
    if (options.seed) win::port::ForceSeed(*options.seed);
    if (!options.profileDir.empty()) win::port::SetProfileDir(options.profileDir);
}

// A saver on a real display is a lock: this process becomes the locker (korvane-locker, found as
// helpers.h says), which holds the display and starts the saver process from this program's own
// file, handed over as a descriptor (lock/handover.h). Returns only when that cannot be done.
int ExecLocker(const Options& options, char** argv, int argc, lock::DisplayClaim& claim, lock::Readiness& readiness) {
    std::string error;
    const std::string locker = lock::FindHelper("korvane-locker", lock::OwnFile(), lock::PackageHelperDir(), error);
    if (locker.empty()) return Refused(Fill(Tr("{1}; nothing was covered"), {error}), 1, true);
    lock::Handover handover;
    handover.wayland = options.backend == BackendKind::Wayland;
    handover.programName = kProgramName;
    handover.lockFdVariable = kLockFdVariable;
    handover.profileDir = win::port::ProfileDir();
    handover.endsByTicks = options.ticks.has_value();
    handover.saverArgv.assign(argv, argv + argc);
    if (options.unlock) handover.unlock = *options.unlock == Unlock::Account ? "account" : "shared";
    // Whoever waits for the lock to hold is the locker's to tell.
    for (const lock::Readiness::Fd& f : readiness.KeepAcrossExec())
        (f.newline ? handover.readyFds : handover.sleepLockFds).push_back(f.fd);
    // The files the run needs are read before anything is opened, as for every run.
    if (!options.desktop.empty()) {
        win::backend::Picture desktop;
        if (!win::backend::ReadPng(options.desktop, desktop, error)) return Refused(error, 2, true);
        if ((handover.desktop = lock::DesktopPictureFd(desktop, error)) < 0) return Refused(error, 1, true);
    }
    if (!options.record.empty() && !PrepareRecordFolder(options.record, error)) return Refused(error, 2, true);
    // Not close-on-exec: the locker keeps it to start every saver process from. O_PATH: a program
    // file that may be run but not read still can be.
    handover.saverProgram = open("/proc/self/exe", O_PATH);
    if (handover.saverProgram < 0)
        return Refused(Fill(Tr("cannot open the program's own file: {1}"), {std::strerror(errno)}), 1, true);
    lock::DisplayClaim::Handed handed;
    if (claim.HandOver(handed)) {
        handover.claimLock = handed.lock, handover.claimListen = handed.listen;
        handover.claimKey = handed.key, handover.claimSocket = handed.socketPath;
    }
    std::vector<std::string> args = lock::LockerArguments(handover);
    args.insert(args.begin(), "korvane-locker");
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    // The locker reads no catalog: it is told the language its messages are to be in.
    setenv(lock::kLanguageVariable, ProgramMessagesLanguage().c_str(), 1);
    std::cout << std::flush;
    std::cerr << std::flush;
    std::fflush(nullptr);
    execv(locker.c_str(), av.data());
    return Refused(Fill(Tr("cannot start the locker {1}: {2}; nothing was covered"), {locker, std::strerror(errno)}), 1,
                   true);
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
    const int code = Run(options, std::move(backend), false, true);
    win::port::SetLockAuthority(std::nullopt);
    // Only an ending the module chose is told; anything else is a failure the locker recovers from.
    if (code == 0 && endFd >= 0) win::backend::TellLockerEnd(endFd, code);
    if (endFd >= 0) close(endFd);
    return code;
}

namespace {

// SIGINT, SIGTERM and SIGHUP end `run` as a close or a cancel would.
template <typename Body>
int WithEndingSignals(Body body) {
    win::backend::signals::Install();
    const int code = body();
    win::backend::signals::Remove();
    return code;
}

// Windows, a framework's window, the headless screen, an unprotected recording, or a second saver
// that ends at once: the module runs here, on the back end the options name.
int RunInOneProcess(const Options& options, uint16_t speed, bool anotherInstance) {
    std::string error;
    int exitCode = 0;
    auto backend = MakeBackend(options, error, exitCode, false, speed);
    if (!backend) return Refused(error, exitCode, IsSaverCommandLine(options.commandLine));
    return Run(options, std::move(backend), anotherInstance);
}

}  // namespace

int Main(int argc, char** argv) {
    InstallLanguage();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const char* display = std::getenv("DISPLAY");
    ParseOutcome parsed =
        ParseOptions(args, display && *display, std::getenv("XSCREENSAVER_WINDOW"), WaylandFromEnvironment());
    std::cout << parsed.out << std::flush;
    // A saver process under a locker parses the command line the program had before it became the
    // locker: what there is to say of it (the compositor fallback) was said then.
    if (!parsed.run || !std::getenv(kLockFdVariable)) std::cerr << parsed.err << std::flush;
    if (!parsed.run) return parsed.exitCode;
    const Options& options = parsed.options;

    ApplySettings(options);
    resources::Install();  // the module's names of its settings, for the start-up's reading of them
    std::string error;
    if (!lock::KeepSecretsInProcess(error)) std::cerr << kProgramName << ": " << error << "\n";
    if (options.passwordChange != PasswordChange::None) return ChangePasswordFromStdin(options.passwordChange);
    RunFacts facts;
    facts.saverMode = IsSaverCommandLine(options.commandLine);
    facts.realDisplay = options.backend == BackendKind::X11 || options.backend == BackendKind::Wayland;
    facts.framework = options.framework;
    facts.recording = !options.record.empty();
    win::backend::RelayedStart start;
    std::unique_ptr<win::backend::RelayedBackend> relayed =
        win::backend::JoinLocker(kLockFdVariable, facts.underLocker, start, error);
    if (facts.underLocker && !relayed) {
        std::cerr << kProgramName << ": " << error << "\n";
        return 2;
    }
    // Whoever waits for the lock to hold: taken at once, so that nothing this run starts but the
    // locker inherits them. A saver process has the locker's command line but none of its
    // descriptors, and --daemonize returns to the caller from here once the lock holds.
    lock::Readiness readiness;
    if (!facts.underLocker) {
        if (!readiness.TakeFromEnvironment(kSleepLockVariable, error))
            std::cerr << kProgramName << ": " << win::Fill(win::Tr("{1}; it is left alone"), {error}) << "\n";
        if (options.readyFd && !readiness.Take(*options.readyFd, true, error)) {
            std::cerr << kProgramName << ": --ready-fd: " << error << "\n";
            return 2;
        }
        if (options.daemonize)
            if (std::optional<int> parent = Daemonize(readiness)) return *parent;
    }
    lock::DisplayClaim claim = ClaimsDisplay(facts)
        ? lock::ClaimFromEnvironment(options.backend == BackendKind::Wayland, kProgramName)
        : lock::DisplayClaim();
    facts.anotherInstance = claim.outcome() == lock::DisplayClaim::Outcome::Covered;
    // The module's settings matter here only to a saver's recording: whether it must lock, and its
    // room. Read then, once, before anything is covered. A lock's locker reads them itself, so
    // this process never holds the stored form for it; a saver process has the locker's word.
    module::Settings settings;
    std::string settingsError;
    if (facts.saverMode && facts.recording && !facts.underLocker) {
        facts.settingsRead = module::ReadSettings(1, settings, settingsError);
        facts.protectedOn = settings.protectedOn;
    }

    switch (KindOfRun(facts)) {
        case RunKind::NotForALocker:
            std::cerr << kProgramName << ": " << Tr("a locker starts only the saver on a real display") << "\n";
            return 2;
        case RunKind::Lock:
            return ExecLocker(options, argv, argc, claim, readiness);  // it handles the signals itself
        case RunKind::SaverProcess:
            return WithEndingSignals([&] { return RunForLocker(options, std::move(relayed), start); });
        case RunKind::SecondSaver:
            readiness.Ready();  // a running saver of ours covers this display: the lock holds
            return WithEndingSignals([&] { return RunInOneProcess(options, settings.speed, true); });
        case RunKind::Windows:
        case RunKind::Framework:
        case RunKind::Headless:
        case RunKind::Recording:
            return WithEndingSignals([&] { return RunInOneProcess(options, settings.speed, false); });
    }
    return 2;
}

}  // namespace app
