// Start-up: module-wide state, the F1 filter, mode selection, and the tidy-up on every path.
#include "host/host.h"
#include "saver/saver.h"

// Runs the module from entry to exit code. The instance handle is stored first, since the string
// load and the hook thunk both use it. The F1 hook goes in before the mode is chosen, so it is
// already there when a dialog opens. Every mode then leaves through the same closing steps.
HINSTANCE ModuleInstance = 0;
HWND SaverWindow = 0;
UINT HelpMessage = 0;
HOOKPROC HelpFilterInstance = nullptr;
HOOKPROC HelpHook = nullptr;

namespace {

enum class Mode { Saver, ConfigureOwned, ConfigureUnowned };

// The whole command line must equal one of the switches, letter case aside.
Mode SelectMode(const char* commandLine) {
    static const char* const kSaver[] = {"/s", "-s", "s"};
    static const char* const kConfigure[] = {"/c", "-c", "c"};
    // Null becomes an empty string, which matches no switch and ends as ConfigureUnowned; so does
    // "/s 1", because the comparison covers the whole line.
    const char* line = commandLine ? commandLine : "";
    for (const char* s : kSaver) {
        if (lstrcmpi(line, s) == 0) return Mode::Saver;
    }
    for (const char* s : kConfigure) {
        if (lstrcmpi(line, s) == 0) return Mode::ConfigureOwned;
    }
    return Mode::ConfigureUnowned;
}

constexpr WORD RPA_DEFAULT = 1;

}  // namespace

int16_t SaverWinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                     int16_t showCommand) {
    (void)showCommand;  // the saver window always covers the screen
    ModuleInstance = instance;

    PENREGPROC registerPenApp = nullptr;
    // The metric is the pen library's module handle, or 0 without one; registerPenApp then stays
    // null and both calls are skipped.
    if (HMODULE pen = static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS))) {
        registerPenApp = reinterpret_cast<PENREGPROC>(GetProcAddress(pen, "RegisterPenApp"));
        if (registerPenApp) registerPenApp(RPA_DEFAULT, TRUE);
    }

    LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);

    // The loaded string doubles as the message name, so it must be loaded before this call.
    HelpMessage = RegisterWindowMessage(SaverSection);
    bool hookInstalled = false;
    if (HelpMessage != 0) {
        HelpFilterInstance = MakeProcInstance(&HELPMESSAGEFILTERHOOKFUNCTION, ModuleInstance);
        if (HelpFilterInstance) {
            HelpHook = SetWindowsHook(WH_MSGFILTER, HelpFilterInstance);
            hookInstalled = true;
        }
    }

    int16_t exitCode = 0;
    switch (SelectMode(commandLine)) {
        case Mode::Saver:
            if (CreateSaverWindow(instance, previousInstance)) {
                MSG msg;
                // GetMessage returns 0 on WM_QUIT, whose wParam becomes the exit code, cut to 16
                // bits.
                while (GetMessage(&msg, 0, 0, 0)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
                exitCode = static_cast<int16_t>(msg.wParam);
            }
            break;
        case Mode::ConfigureOwned:
            exitCode = static_cast<int16_t>(ShowConfigureDialog(instance, 1));
            break;
        case Mode::ConfigureUnowned:
            exitCode = static_cast<int16_t>(ShowConfigureDialog(instance, 0));
            break;
    }

    if (registerPenApp) registerPenApp(RPA_DEFAULT, FALSE);
    if (hookInstalled) {
        // Unhook first: the thunk must outlive the hook that calls through it.
        UnhookWindowsHook(WH_MSGFILTER, HelpFilterInstance);
        FreeProcInstance(HelpFilterInstance);
    }
    return exitCode;
}
