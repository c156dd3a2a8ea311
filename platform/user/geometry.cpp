// Where windows are: window and client rectangles, coordinate conversion, moving, hit search.
#include "platform/gdi/internal.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace wm {

// Works out where windows lie on the screen from their stored rectangles, which are relative to
// the parent's client area for child windows and to the screen for others. WindowRectOnScreen,
// ClientRectOnScreen and ClientOrigin call each other up the parent chain, so nothing is cached
// and moving a parent moves its children. Coordinate conversion and hit search build on them.
// MoveWindow changes the stored rectangle inside a ScreenChange and then sends the messages.
RECT ScreenRect() {
    const backend::Surface* s = gdi_internal::Screen();
    if (!s) return RECT{};
    return MakeRect(0, 0, s->width, s->height);
}

RECT WindowRectOnScreen(const Window* w) {
    if (!w) return RECT{};
    RECT r = w->rect;
    if (IsChildWindow(w)) {
        // With a parent at (100, 50) whose frame takes 4 pixels left and 20 on top, a child at
        // (10, 5) lands at (114, 75).
        const POINT o = ClientOrigin(Find(w->parent));
        r = MakeRect(r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y);
    }
    return r;
}

RECT ClientRectOnScreen(const Window* w) {
    const RECT r = WindowRectOnScreen(w);
    if (!w || w->hwnd == DesktopHandle()) return r;
    const RECT in = user_internal::NonClientInsets(w->style, w->exStyle);
    RECT c = MakeRect(r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom);
    // A window smaller than its frame gets an empty client area, not a negative one: width 6 with
    // insets of 4 on both sides gives right 2, raised to left, 4.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

POINT ClientOrigin(const Window* w) {
    const RECT c = ClientRectOnScreen(w);
    return POINT{c.left, c.top};
}

}  // namespace wm

namespace {

// The deepest visible window under `pt` inside `w`, skipping disabled children when asked.
HWND DeepestAt(const Window* w, POINT pt, bool skipDisabled) {
    const RECT client = wm::ClientRectOnScreen(w);
    // A point on the frame belongs to the window itself, even if a child's rectangle reaches
    // there.
    if (!PtInRect(&client, pt)) return w->hwnd;
    for (HWND c : w->children) {
        const Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // A disabled child is passed over, so the hit goes to a later sibling or to the parent.
        if (skipDisabled && (cw->style & WS_DISABLED)) continue;
        const RECT r = wm::WindowRectOnScreen(cw);
        if (PtInRect(&r, pt)) return DeepestAt(cw, pt, skipDisabled);
    }
    return w->hwnd;
}

}  // namespace

void GetWindowRect(HWND hwnd, RECT* rect) {
    // An unknown handle gives an empty rectangle.
    if (rect) *rect = wm::WindowRectOnScreen(Find(hwnd));
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    const RECT c = wm::ClientRectOnScreen(Find(hwnd));
    *rect = wm::MakeRect(0, 0, c.right - c.left, c.bottom - c.top);
}

// An unknown window leaves the point unchanged, which the caller cannot tell from a window at the
// origin.
void ClientToScreen(HWND hwnd, POINT* pt) {
    const Window* w = Find(hwnd);
    if (!w || !pt) return;
    const POINT o = wm::ClientOrigin(w);
    pt->x = static_cast<int16_t>(pt->x + o.x);
    pt->y = static_cast<int16_t>(pt->y + o.y);
}

void ScreenToClient(HWND hwnd, POINT* pt) {
    const Window* w = Find(hwnd);
    if (!w || !pt) return;
    const POINT o = wm::ClientOrigin(w);
    pt->x = static_cast<int16_t>(pt->x - o.x);
    pt->y = static_cast<int16_t>(pt->y - o.y);
}

HWND WindowFromPoint(POINT pt) {
    for (HWND top : wm::TopLevels()) {
        const Window* w = Find(top);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        const RECT r = wm::WindowRectOnScreen(w);
        // Disabled children are skipped, but a disabled top-level window can still be the result.
        if (PtInRect(&r, pt)) return DeepestAt(w, pt, true);
    }
    return wm::DesktopHandle();
}

void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w || hwnd == wm::DesktopHandle()) return;
    const RECT old = w->rect;
    // Negative sizes count as 0.
    const RECT now = wm::MakeRect(x, y, x + std::max<int>(width, 0), y + std::max<int>(height, 0));
    const bool moved = now.left != old.left || now.top != old.top;
    const bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    if (moved || sized) {
        const POINT delta{static_cast<int16_t>(now.left - old.left), static_cast<int16_t>(now.top - old.top)};
        // Without a repaint the window's pixels travel with it; a new size repaints all the same,
        // since nothing else would fill the new part.
        wm::ScreenChange change(hwnd, delta, !repaint && !sized);
        // Must happen while `change` lives: its constructor records the visible areas before the
        // move and its destructor, at the end of this block, compares them with those after it.
        w->rect = now;
    }
    if (!Find(hwnd)) return;
    if (moved) {
        POINT o = wm::ClientOrigin(w);
        // WM_MOVE carries the client origin, for a child in the parent's client coordinates, not
        // the x and y passed in.
        if (wm::IsChildWindow(w)) ScreenToClient(w->parent, &o);
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
    }
    // The WM_MOVE handler may have destroyed the window.
    if (sized && Find(hwnd)) {
        RECT c;
        GetClientRect(hwnd, &c);
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    }
    // Reached even when neither position nor size changed.
    wm::NotifyTopLevel(hwnd);
}

}  // namespace win
