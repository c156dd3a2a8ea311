// What of each window shows on screen, showing and hiding, and what the back end is told.
#include "platform/run.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace wm {

// A child shows only if it and each ancestor have WS_VISIBLE. The walk ends at the top-level
// window, so a hidden owner does not hide the windows it owns.
bool TreeVisible(const Window* w) {
    if (!w) return false;
    for (; w; w = IsChildWindow(w) ? Find(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return false;
    }
    return true;
}

RectSet VisibleArea(const Window* w) {
    if (!TreeVisible(w)) return {};
    RectSet area(RectIntersection(WindowRectOnScreen(w), ScreenRect()));
    // The desktop is not in TopLevels(), so the loop below would never stop at it and would take
    // out every visible window.
    if (w->hwnd == DesktopHandle()) return area;
    const Window* level = w;
    while (IsChildWindow(level)) {
        const Window* parent = Find(level->parent);
        // Each turn clips to one more parent's client area and, with WS_CLIPSIBLINGS, removes the
        // siblings above. The list is topmost first, so those are the ones before the window
        // itself.
        area.Intersect(ClientRectOnScreen(parent));
        if (level->style & WS_CLIPSIBLINGS) {
            for (HWND s : parent->children) {
                if (s == level->hwnd) break;
                const Window* sw = Find(s);
                if (sw && (sw->style & WS_VISIBLE)) area.Subtract(WindowRectOnScreen(sw));
            }
        }
        level = parent;
    }
    // Top-level windows never draw over one another.
    for (HWND t : TopLevels()) {
        // By now level is the top-level window that holds w, and only those before it lie above.
        // If it spans 0 to 100 across and a window of the same height above it spans 50 to 150, 0
        // to 50 remains.
        if (t == level->hwnd) break;
        const Window* tw = Find(t);
        if (tw && (tw->style & WS_VISIBLE)) area.Subtract(WindowRectOnScreen(tw));
    }
    return area;
}

namespace {

void SubtractChildrenIfClipped(const Window* w, RectSet& area) {
    if (!(w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : w->children) {
        const Window* cw = Find(c);
        if (cw && (cw->style & WS_VISIBLE)) area.Subtract(WindowRectOnScreen(cw));
    }
}

}  // namespace

RectSet VisibleClientArea(const Window* w) {
    RectSet area = VisibleArea(w);
    if (area.Empty()) return area;
    area.Intersect(ClientRectOnScreen(w));
    SubtractChildrenIfClipped(w, area);
    return area;
}

RectSet VisibleWindowArea(const Window* w) {
    RectSet area = VisibleArea(w);
    if (!area.Empty()) SubtractChildrenIfClipped(w, area);
    return area;
}

void NotifyTopLevel(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || IsChildWindow(w) || hwnd == DesktopHandle() || !run::Started()) return;
    if (!TreeVisible(w)) {
        ForgetTopLevel(hwnd);
        return;
    }
    backend::TopLevelInfo info;
    info.rect = w->rect;
    info.title = w->text;
    info.owner = w->owner;
    info.modal = w->owner != 0 && !IsWindowEnabled(w->owner);
    // WS_CAPTION is made of two bits, border and dialog frame, so a window with only one of them
    // still counts as a popup.
    info.popup = (w->style & WS_CAPTION) != WS_CAPTION;
    w->shownToBackend = true;
    run::Backend().TopLevelChanged(hwnd, info);
}

void ForgetTopLevel(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->shownToBackend || !run::Started()) return;
    // Cleared before the call, so the back end hears of each departure once, however often this is
    // called.
    w->shownToBackend = false;
    run::Backend().TopLevelGone(hwnd);
}

}  // namespace wm

BOOL ShowWindow(HWND hwnd, int16_t cmdShow) {
    Window* w = Find(hwnd);
    if (!w || hwnd == wm::DesktopHandle()) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = cmdShow != SW_HIDE;
    const bool topLevel = !wm::IsChildWindow(w);
    const bool activate = show && topLevel && cmdShow != SW_SHOWNA;
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // The window procedure may have destroyed the window during WM_SHOWWINDOW, so the old
        // pointer cannot be used.
        if (!(w = Find(hwnd))) return wasVisible ? TRUE : FALSE;
        {
            // The style and the z-order change within one scope, so that its end compares the
            // screen before and after both. The back end is told only after that.
            wm::ScreenChange change;
            if (show) w->style |= WS_VISIBLE;
            else w->style &= ~WS_VISIBLE;
            if (activate) wm::BringToTop(hwnd);
        }
        wm::NotifyTopLevel(hwnd);
        if (!show) wm::AfterWindowLeaves(hwnd);
    }
    // This also runs for a window that was already visible: showing it again activates it, but
    // does not raise it here.
    if (activate && Find(hwnd) && wm::ActiveWindow() != hwnd) wm::Activate(hwnd, false);
    return wasVisible ? TRUE : FALSE;
}

namespace user_internal {

std::vector<RECT> VisibleClientRegion(HWND hwnd) { return wm::VisibleClientArea(Find(hwnd)).Rects(); }

}  // namespace user_internal

}  // namespace win
