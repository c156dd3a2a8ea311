#include "app/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/backends.h"
#include "app/frame_writer.h"
#include "app/locker.h"
#include "app/program_names.h"
#include "app/record_space.h"
#include "app/terminate.h"
#include "host/host.h"
#include "host/module_state.h"
#include "lock/instance.h"
#include "lock/no_dump.h"
#include "platform/backend/signals.h"
#include "platform/backend/png_io.h"
#include "platform/port.h"
#include "resources/resources.h"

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
                                                   LockChannel* locker) {
    using namespace win::backend;
    resources::Install();  // the back ends may show the module's icon
    exitCode = 2;
    BackendInputs inputs;
    // Under a locker the locker's picture already holds the --desktop picture.
    if (!options.desktop.empty() && !locker) {
        Picture desktop;
        if (!ReadPng(options.desktop, desktop, error)) return nullptr;
        inputs.desktop = std::move(desktop);
    }
    if (!options.record.empty() && !PrepareRecordFolder(options.record, error)) return nullptr;
    if (!options.script.empty() && !LoadScript(options.script, inputs.script, error)) return nullptr;
    if (locker) {
        inputs.desktop = std::move(locker->picture);
        inputs.lockerSocket = locker->socket;
        inputs.lockerCover = locker->cover;
    }
    const std::optional<uint64_t> frames = FramesAtMost(options, inputs.script);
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
                win::PostMessage(SaverWindow, win::WM_CLOSE, 0, 0);
            }
        }
        if (options.ticks && ticks == *options.ticks) win::PostMessage(SaverWindow, win::WM_CLOSE, 0, 0);
    });
    win::port::SetTerminateHandler([saverMode] { EndRun(saverMode, SaverWindow); });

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

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const char* display = std::getenv("DISPLAY");
    ParseOutcome parsed =
        ParseOptions(args, display && *display, std::getenv("XSCREENSAVER_WINDOW"), WaylandFromEnvironment());
    std::cout << parsed.out << std::flush;
    std::cerr << parsed.err << std::flush;
    if (!parsed.run) return parsed.exitCode;
    const Options& options = parsed.options;

    ApplySettings(options);
    const bool saverMode = IsSaverCommandLine(options.commandLine);
    std::string error;
    if (!lock::KeepSecretsInProcess(error)) std::cerr << kProgramName << ": " << error << "\n";
    LockChannel locker;
    bool underLocker = false;
    if (!JoinLocker(locker, underLocker, error)) {
        std::cerr << kProgramName << ": " << error << "\n";
        return 2;
    }
    if (underLocker && (options.backend != BackendKind::X11 || !saverMode || options.framework)) {
        std::cerr << kProgramName << ": a locker starts only the saver on X\n";
        return 2;
    }
    // Only a saver that covers a real screen claims it: a configure dialog left open must not keep
    // a saver from starting. In framework mode the framework decides how many savers run, one per
    // window; a saver process under a locker runs in the locker's place; recordings and headless
    // runs cover no screen of anyone's.
    const bool claims = saverMode && !options.framework && !underLocker && options.record.empty() &&
                        options.backend != BackendKind::Headless;
    lock::DisplayClaim claim = claims ? lock::ClaimFromEnvironment(options.backend == BackendKind::Wayland, kProgramName)
                                      : lock::DisplayClaim();
    lock::AnswerOnThread answering(claim);
    bool anotherInstance = claim.outcome() == lock::DisplayClaim::Outcome::Covered;

    // From here on SIGINT, SIGTERM and SIGHUP end the run as a close or a cancel would.
    win::backend::signals::Install();
    // A saver on a real display is a lock: a small locker process holds the screen and starts
    // the saver beside it, again if it dies. Recording runs stay one process.
    if (options.backend == BackendKind::X11 && saverMode && !options.framework && !anotherInstance && !underLocker &&
        options.record.empty()) {
        win::backend::Picture desktop;
        int code = 2;
        if (options.desktop.empty() || win::backend::ReadPng(options.desktop, desktop, error))
            code = RunLocker(std::vector<std::string>(argv, argv + argc), options.desktop.empty() ? nullptr : &desktop);
        else
            std::cerr << kProgramName << ": " << error << "\n";
        win::backend::signals::Remove();
        return code;
    }
    int exitCode = 0;
    auto backend = MakeBackend(options, error, exitCode, underLocker ? &locker : nullptr);
    // Under a locker a back end that cannot be had is the locker's to report: it holds the screen,
    // says what went wrong with it, and starts the saver process again.
    int code = backend ? Run(options, std::move(backend), anotherInstance)
               : underLocker ? exitCode
                             : Refused(error, exitCode, saverMode);
    // Under a locker a run ends only with 0; anything else is a failure the locker recovers from.
    if (code == 0) TellLockerEnd(locker, code);
    win::backend::signals::Remove();
    return code;
}

}  // namespace app
