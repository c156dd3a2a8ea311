#include "app/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/program_names.h"
#include "app/terminate.h"
#include "host/host.h"
#include "host/module_state.h"
#include "platform/backend/signals.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/png_io.h"
#include "platform/backend/x11/x11.h"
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

std::string FramePath(const std::string& dir, uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", n);
    return dir + "/" + name;
}

}  // namespace

std::unique_ptr<win::backend::Backend> MakeBackend(const Options& options, bool anotherInstance,
                                                   std::string& error, int& exitCode) {
    using namespace win::backend;
    exitCode = 2;
    Picture desktop;
    if (!options.desktop.empty() && !ReadPng(options.desktop, desktop, error)) return nullptr;
    if (!options.record.empty() && !PrepareRecordFolder(options.record, error)) return nullptr;

    if (options.backend == BackendKind::X11) {
        X11Options x;
        // A second saver ends at once; it must neither cover the screen nor take the grab.
        x.saverMode = IsSaverCommandLine(options.commandLine) && !anotherInstance;
        x.framework = options.framework;
        x.frameworkWindow = options.frameworkWindow;
        x.iconId = resources::kIconId;
        x.desktop = options.desktop.empty() ? nullptr : &desktop;
        auto backend = OpenX11(x, error);
        if (!backend) exitCode = 1;
        return backend;
    }

    std::vector<ScriptedEvent> script;
    if (!options.script.empty() && !LoadScript(options.script, script, error)) return nullptr;
    std::unique_ptr<HeadlessBackend> backend;
    if (options.desktop.empty()) {
        backend = std::make_unique<HeadlessBackend>(options.width, options.height);
    } else {
        // Without --size the screen takes the picture's size.
        int w = options.sizeGiven ? options.width : desktop.width;
        int h = options.sizeGiven ? options.height : desktop.height;
        backend = std::make_unique<HeadlessBackend>(w, h, desktop);
    }
    backend->Add(script);
    return backend;
}

int Run(const Options& options, std::unique_ptr<win::backend::Backend> backend, bool anotherInstance) {
    const bool saverMode = IsSaverCommandLine(options.commandLine);
    resources::Install();
    win::port::Start(std::move(backend));

    uint32_t ticks = 0;
    bool recordFailed = false;
    win::port::SetAfterDispatch([&](const win::MSG& msg) {
        if (msg.message != win::WM_TIMER || SaverWindow == 0 || msg.hwnd != SaverWindow) return;
        ++ticks;
        if (!options.record.empty() && !recordFailed) {
            std::string error;
            if (!win::backend::WritePng(FramePath(options.record, ticks), win::port::CurrentBackend().Screen(),
                                        error)) {
                std::cerr << "korvane-bitmap6: " << error << "\n";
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
    ParseOutcome parsed = ParseOptions(args, display && *display, std::getenv("XSCREENSAVER_WINDOW"));
    std::cout << parsed.out << std::flush;
    std::cerr << parsed.err << std::flush;
    if (!parsed.run) return parsed.exitCode;
    const Options& options = parsed.options;

    ApplySettings(options);
    const bool saverMode = IsSaverCommandLine(options.commandLine);
    // Only a saver holds the lock: a configure dialog left open must not keep a saver from
    // starting. In framework mode the framework decides how many savers run, one per window.
    bool anotherInstance = saverMode && !options.framework && win::port::AnotherInstanceRunning();

    // From here on SIGINT, SIGTERM and SIGHUP end the run as a close or a cancel would.
    win::backend::signals::Install();
    std::string error;
    int exitCode = 0;
    auto backend = MakeBackend(options, anotherInstance, error, exitCode);
    if (!backend) {
        win::backend::signals::Remove();
        // Stopped while it was still taking the screen: the ending asked for, not a failure.
        if (win::backend::signals::Received()) return saverMode ? 0 : 1;
        std::cerr << "korvane-bitmap6: " << error << "\n";
        return exitCode;
    }
    int code = Run(options, std::move(backend), anotherInstance);
    win::backend::signals::Remove();
    return code;
}

}  // namespace app
