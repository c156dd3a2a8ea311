// Start-up: module-wide state, the F1 filter, mode selection, and the tidy-up on every path.
#include "module/host/host.h"
#include "module/common/module_state.h"

HWND SaverWindow = 0;
HOOKPROC HelpFilterInstance = nullptr;
HOOKPROC HelpHook = nullptr;

namespace {
const module_state::KeepInitialValues kKept{SaverWindow, HelpFilterInstance, HelpHook};
}  // namespace

namespace {

constexpr WORD RPA_DEFAULT = 1;

}  // namespace

LaunchMode SelectLaunchMode(const char* commandLine) {
    static const char* const kSaver[] = {"/s", "-s", "s"};
    static const char* const kConfigure[] = {"/c", "-c", "c"};
    const char* line = commandLine ? commandLine : "";
    for (const char* s : kSaver) {
        if (lstrcmpi(line, s) == 0) return LaunchMode::Saver;
    }
    for (const char* s : kConfigure) {
        if (lstrcmpi(line, s) == 0) return LaunchMode::ConfigureOwned;
    }
    return LaunchMode::ConfigureUnowned;
}

int16_t SaverWinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                     int16_t showCommand) {
    (void)showCommand;  // the saver window always covers the screen
    ModuleInstance = instance;

    PENREGPROC registerPenApp = nullptr;
    if (HMODULE pen = static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS))) {
        registerPenApp = reinterpret_cast<PENREGPROC>(GetProcAddress(pen, "RegisterPenApp"));
        if (registerPenApp) registerPenApp(RPA_DEFAULT, TRUE);
    }

    LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);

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
    switch (SelectLaunchMode(commandLine)) {
        case LaunchMode::Saver:
            if (CreateSaverWindow(instance, previousInstance)) {
                MSG msg;
                while (GetMessage(&msg, 0, 0, 0)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
                exitCode = static_cast<int16_t>(msg.wParam);
            }
            break;
        case LaunchMode::ConfigureOwned:
            exitCode = static_cast<int16_t>(ShowConfigureDialog(instance, 1));
            break;
        case LaunchMode::ConfigureUnowned:
            exitCode = static_cast<int16_t>(ShowConfigureDialog(instance, 0));
            break;
    }

    if (registerPenApp) registerPenApp(RPA_DEFAULT, FALSE);
    if (hookInstalled) {
        UnhookWindowsHook(WH_MSGFILTER, HelpFilterInstance);
        FreeProcInstance(HelpFilterInstance);
    }
    return exitCode;
}
