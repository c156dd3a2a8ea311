// Keyboard focus, the active top-level window and mouse capture.
#include "platform/user/wm.h"
#include "platform/state.h"

namespace win {

using wm::Find;
using wm::Window;

namespace {

// Tracks which top-level window is active and which window has the focus and the capture, and
// sends the messages that announce changes. Activation comes before focus: SetFocus first
// activates the top-level window of its target, and Activate drops a focus that lies outside the
// new active window. Handlers run in the middle of these steps and may destroy windows or move the
// focus, so handles and state are checked again after messages. AfterWindowLeaves repairs the
// state when a window goes; DeactivateApp and ReactivateApp handle the program losing and
// regaining the input.
struct FocusState {
    HWND active = 0;
    HWND focus = 0;
    HWND capture = 0;
    HWND lastActive = 0;  // the window to activate again when the program gets the input back
    bool appActive = false;
};

FocusState& F() { return platform_state::Get<FocusState>(); }

bool Leaving(HWND hwnd) {
    const Window* w = Find(hwnd);
    return !w || w->destroying || !wm::TreeVisible(w);
}

// Who takes the activation from a window that goes: its owner, else the topmost other window.
HWND Successor(HWND leaving) {
    const Window* w = Find(leaving);
    // An owner is accepted even while disabled; the search below skips disabled windows.
    if (w && w->owner && !Leaving(w->owner)) return w->owner;
    for (HWND t : wm::TopLevels()) {
        const Window* tw = Find(t);
        if (t == leaving || Leaving(t) || (tw->style & WS_DISABLED)) continue;
        return t;
    }
    return 0;
}

}  // namespace

namespace wm {

HWND ActiveWindow() { return F().active; }

bool Activate(HWND hwnd, bool forceOld, WPARAM how) {
    hwnd = TopLevelOf(hwnd);
    FocusState& f = F();
    const HWND prev = f.active;
    if (hwnd == prev) return true;
    if (prev && Find(prev)) {
        const LRESULT agreed = SendMessage(prev, WM_NCACTIVATE, FALSE, 0);
        // A window may refuse to give up the activation, as the system lets it.
        if (!agreed && !forceOld) return false;
        // Sent while the focus is still in place, so a dialog can save its focused control for the
        // next activation.
        SendMessage(prev, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    // The handlers above may have destroyed the new window; then nothing becomes active.
    if (!Find(hwnd)) hwnd = 0;
    f.active = hwnd;
    if (!hwnd) {
        f.appActive = false;
        if (f.focus) SetFocus(0);
        return true;
    }
    BringToTop(hwnd);
    // WM_ACTIVATEAPP goes out when the program was inactive, not on a switch between its own
    // windows.
    if (!f.appActive) {
        f.appActive = true;
        SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(prev, 0));
    // The focus lives inside the active window or nowhere.
    if (f.active == hwnd && f.focus && TopLevelOf(f.focus) != hwnd) SetFocus(0);
    return true;
}

void AfterWindowLeaves(HWND hwnd) {
    FocusState& f = F();
    if (f.capture && (IsAncestor(hwnd, f.capture) || !Find(f.capture))) f.capture = 0;
    if (f.focus && (IsAncestor(hwnd, f.focus) || !Find(f.focus))) {
        // A window that still exists is told that it loses the focus; for one already gone the
        // handle is just cleared.
        if (Find(f.focus)) SetFocus(0);
        else f.focus = 0;
    }
    if (f.lastActive == hwnd || !Find(f.lastActive)) f.lastActive = 0;
    if (f.active && (f.active == hwnd || !Find(f.active))) {
        // The successor is found before the active handle is cleared, since the search starts from
        // that window's owner.
        const HWND next = Successor(f.active);
        if (!Find(f.active)) f.active = 0;
        // Forced, so the leaving window cannot keep the activation by refusing.
        Activate(next, true);
    }
}

void DeactivateApp() {
    FocusState& f = F();
    const HWND prev = f.active;
    if (!prev) {
        f.appActive = false;
        return;
    }
    if (!SendMessage(prev, WM_NCACTIVATE, FALSE, 0)) return;  // refused: it stays active
    SendMessage(prev, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(prev, WM_ACTIVATEAPP, FALSE, 0);
    // A handler may have activated another window meanwhile; that choice stands.
    if (f.active != prev) return;
    f.lastActive = prev;
    f.active = 0;
    f.appActive = false;
    if (f.focus) SetFocus(0);
}

void ReactivateApp() {
    FocusState& f = F();
    if (f.active || !f.lastActive || Leaving(f.lastActive)) return;
    Activate(f.lastActive, false);
}

}  // namespace wm

HWND SetFocus(HWND hwnd) {
    FocusState& f = F();
    const HWND prev = f.focus;
    if (!hwnd) {
        if (prev) {
            // Cleared before the message, so GetFocus already returns 0 inside the WM_KILLFOCUS
            // handler.
            f.focus = 0;
            if (Find(prev)) SendMessage(prev, WM_KILLFOCUS, 0, 0);
        }
        return prev;
    }
    if (!Find(hwnd) || hwnd == wm::DesktopHandle()) return 0;
    if (hwnd == prev) return prev;
    const HWND top = wm::TopLevelOf(hwnd);
    if (top != f.active) {
        if (!wm::Activate(top, false) || !Find(hwnd)) return 0;
        // Activation may have set this focus already, as a dialog does on WM_ACTIVATE.
        if (f.focus == hwnd) return prev;
    }
    // Read again because activation may have moved the focus since `prev` was taken.
    const HWND losing = f.focus;
    f.focus = hwnd;
    if (losing && Find(losing)) SendMessage(losing, WM_KILLFOCUS, hwnd, 0);
    // Skipped if the losing window's handler moved the focus elsewhere or destroyed the target.
    if (f.focus == hwnd && Find(hwnd)) SendMessage(hwnd, WM_SETFOCUS, losing, 0);
    return prev;
}

HWND GetFocus() { return F().focus; }

HWND SetActiveWindow(HWND hwnd) {
    const HWND prev = F().active;
    if (Find(hwnd) && hwnd != wm::DesktopHandle()) wm::Activate(hwnd, false);
    return prev;
}

HWND GetActiveWindow() { return F().active; }

HWND SetCapture(HWND hwnd) {
    const HWND prev = F().capture;
    // An unknown handle ends the capture instead of keeping the old one.
    F().capture = Find(hwnd) ? hwnd : 0;
    return prev;
}

void ReleaseCapture() { F().capture = 0; }

HWND GetCapture() { return F().capture; }

}  // namespace win
