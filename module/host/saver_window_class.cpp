// The full-screen saver window and its class.
#include "module/host/host.h"
#include "module/resources/resources.h"

namespace {
constexpr char kSaverClass[] = "WindowsScreenSaverClass";
}

WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance) {
    // A second running instance never shows a saver window.
    if (previousInstance != 0) return 0;

    WNDCLASS wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = &SCREENSAVERPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = ModuleInstance;
    wc.hIcon = LoadIcon(ModuleInstance, MAKEINTRESOURCE(resources::kIconId));
    wc.hCursor = 0;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kSaverClass;
    if (!RegisterClass(&wc)) return 0;

    // WM_CREATE is handled before this returns, so SaverWindow is still 0 meanwhile.
    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, kSaverClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                                 ModuleInstance, nullptr);
    (void)instance;
    return SaverWindow == 0 ? 0 : 1;
}
