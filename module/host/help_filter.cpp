// The message-filter hook: F1 in a dialog becomes HelpMessage, posted to the dialog's top-level
// window.
#include "module/host/host.h"

namespace {

// Walks from a control up to the first window that is not a child; stops at a child whose parent
// is gone.
HWND TopLevelTarget(HWND window) {
    HWND current = window;
    while (static_cast<DWORD>(GetWindowLong(current, GWL_STYLE)) & WS_CHILD) {
        HWND parent = static_cast<HWND>(GetWindowWord(current, GWW_HWNDPARENT));
        if (parent == 0) break;
        current = parent;
    }
    return current;
}

}  // namespace

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &HelpHook);
    if (code > 0) return 0;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_F1) {
        return DefHookProc(code, wParam, lParam, &HelpHook);
    }
    // An F1 with no window has nowhere to go: it is consumed, and nothing is posted.
    if (msg->hwnd == 0) return 1;
    PostMessage(TopLevelTarget(msg->hwnd), HelpMessage, 0, 0);
    return 1;
}
