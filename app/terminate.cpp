#include "app/terminate.h"

#include <vector>

#include "module/module.h"

namespace app {

namespace {

bool IsVisibleDialog(win::HWND hwnd) {
    char name[16];
    return win::IsWindowVisible(hwnd) && win::GetClassName(hwnd, name, sizeof name) > 0 &&
           win::lstrcmpi(name, "#32770") == 0;
}

// The topmost top-level window: the desktop's first child, or the first of the active window's
// siblings.
win::HWND TopmostWindow() {
    if (win::HWND h = win::GetWindow(win::GetDesktopWindow(), win::GW_CHILD)) return h;
    win::HWND active = win::GetActiveWindow();
    return active ? win::GetWindow(active, win::GW_HWNDFIRST) : 0;
}

// Top-level dialogs that show, in z-order, topmost first.
std::vector<win::HWND> VisibleDialogs() {
    std::vector<win::HWND> found;
    for (win::HWND h = TopmostWindow(); h; h = win::GetWindow(h, win::GW_HWNDNEXT))
        if (IsVisibleDialog(h)) found.push_back(h);
    return found;
}

}  // namespace

win::HWND ActiveDialog() {
    for (win::HWND h : VisibleDialogs())
        if (win::IsWindowEnabled(h)) return h;
    return 0;
}

void CancelDialogs() {
    std::vector<win::HWND> dialogs = VisibleDialogs();
    if (dialogs.empty()) {
        win::PostQuitMessage(0);
        return;
    }
    // The active one first: it runs the innermost modal loop. Those below it are its owners,
    // disabled until it ends, each waiting in the loop below.
    const win::HWND active = ActiveDialog();
    if (active) win::PostMessage(active, win::WM_COMMAND, win::IDCANCEL, 0);
    for (win::HWND h : dialogs)
        if (h != active) win::PostMessage(h, win::WM_COMMAND, win::IDCANCEL, 0);
}

void EndRun(bool saverMode) {
    if (!saverMode) CancelDialogs();
    else if (!CloseSaverWindow()) win::PostQuitMessage(0);
}

}  // namespace app
