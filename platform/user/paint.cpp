// Update regions and the painting calls: what must be painted again, and the contexts that
// paint it, clipped to what is due and visible.
#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace {

// Cuts while both are still in screen coordinates, then shifts: with the client area at (100, 50),
// a piece starting at (110, 60) ends up at (10, 10).
wm::RectSet ToClient(wm::RectSet area, const RECT& client) {
    area.Intersect(client);
    area.Offset(-client.left, -client.top);
    return area;
}

// `area` in screen coordinates.
void AddUpdate(HWND hwnd, const wm::RectSet& area, bool erase, bool frame, bool allChildren) {
    // Marks this window first, then passes the part inside its client area on to its children.
    // Nothing is painted here; flags and regions are only collected for later.
    Window* w = Find(hwnd);
    if (!wm::TreeVisible(w) || area.Empty()) return;
    const RECT client = wm::ClientRectOnScreen(w);
    if (frame) {
        // The ring is what the window covers outside its client area. One flag is enough for it,
        // as a touched frame is painted as a whole.
        wm::RectSet ring(wm::RectIntersection(wm::WindowRectOnScreen(w), wm::ScreenRect()));
        ring.Subtract(client);
        ring.Intersect(area);
        if (!ring.Empty()) w->ncPaintPending = true;
    }
    const wm::RectSet part = ToClient(area, client);
    if (!part.Empty()) {
        w->update.Add(part);
        w->update.Coarsen(wm::kUpdatePieceLimit);
        // A request to erase sticks: a later call without it must not cancel an erase that an
        // earlier area still needs.
        w->erasePending = w->erasePending || erase;
        // New damage makes the window eligible for WM_PAINT again after PaintTaken had silenced
        // it.
        w->paintTaken = false;
    }
    // A parent that does not clip its children paints over them, so they paint again after it.
    if (!allChildren && (w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : std::vector<HWND>(w->children)) {
        const Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        wm::RectSet childPart = area;
        childPart.Intersect(client);
        // The child's whole window is used, not its client area, so that its frame can be found
        // damaged too. `allChildren` is passed on as false, so deeper levels follow their own
        // WS_CLIPCHILDREN.
        childPart.Intersect(wm::WindowRectOnScreen(cw));
        AddUpdate(c, childPart, erase, frame, false);
    }
}

}  // namespace

namespace wm {

void InvalidateScreenArea(HWND hwnd, const RectSet& area, bool allChildren) {
    AddUpdate(hwnd, area, true, true, allChildren);
}

bool NeedsPaint(const Window* w) {
    // `paintTaken` holds back the client area alone; a frame that is due still counts.
    return TreeVisible(w) && (w->ncPaintPending || (!w->update.Empty() && !w->paintTaken));
}

void PaintTaken(HWND hwnd) {
    // A loop that takes WM_PAINT without dispatching it, or a procedure that does not validate,
    // gets no endless stream of them: the next comes with the next invalidation.
    if (Window* w = Find(hwnd)) w->paintTaken = true;
}

HWND FindWindowToPaint(HWND filter) {
    for (HWND h : AllWindowsPreorder()) {
        if (NeedsPaint(Find(h)) && MatchesFilter(h, filter)) return h;
    }
    return 0;
}

void PaintFrameIfDue(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->ncPaintPending) return;
    // Cleared before the message goes out, so that a nested call made while the frame is being
    // painted does not send it again.
    w->ncPaintPending = false;
    if (TreeVisible(w)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

}  // namespace wm

// The frame is brought up to date first, then the update region is taken over and emptied, and the
// background is erased last, through the new context. Gives 0 without a PAINTSTRUCT or for an
// unknown window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps || !Find(hwnd)) return 0;
    *ps = PAINTSTRUCT{};
    wm::PaintFrameIfDue(hwnd);
    // The WM_NCPAINT handler may have destroyed the window, so the earlier lookup cannot be relied
    // on.
    Window* w = Find(hwnd);
    if (!w) return 0;
    const RECT client = wm::ClientRectOnScreen(w);
    // The update region is kept in client coordinates and the visible area in screen coordinates;
    // they must share one system before they can be intersected.
    wm::RectSet due = w->update;
    due.Offset(client.left, client.top);
    wm::RectSet clip = wm::VisibleClientArea(w);
    clip.Intersect(due);
    const bool erase = w->erasePending;
    // Emptied before WM_ERASEBKGND and the caller's painting, so that whatever they invalidate
    // stays due for the next round. EndPaint has nothing left to validate.
    w->update.Clear();
    w->erasePending = false;
    w->paintTaken = false;

    // The caller gets one bounding rectangle, while the context is clipped to the exact pieces.
    // Pieces 0,0,10,10 and 20,20,30,30 are reported as 0,0,30,30.
    RECT paint = clip.Bounds();
    OffsetRect(&paint, static_cast<int16_t>(-client.left), static_cast<int16_t>(-client.top));
    ps->rcPaint = paint;
    ps->hdc = wm::TrackedScreenDC(hwnd, POINT{client.left, client.top}, clip.Rects());
    if (erase && ps->hdc) {
        // fErase stays TRUE when the handler returns zero, which tells the caller that the
        // background is still its job.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, ps->hdc, 0) ? FALSE : TRUE;
    }
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // Without a window, everything on the screen is due, frames and children included; `rect` and
    // `erase` are not consulted.
    if (!hwnd || hwnd == wm::DesktopHandle()) {
        for (HWND top : wm::TopLevels()) {
            const Window* w = Find(top);
            if (w) AddUpdate(top, wm::RectSet(wm::WindowRectOnScreen(w)), true, true, true);
        }
        return;
    }
    const Window* w = Find(hwnd);
    if (!w) return;
    const RECT client = wm::ClientRectOnScreen(w);
    RECT r = client;
    if (rect) {
        // The sums are formed as int and clamped by MakeRect, so a huge rectangle passed to mean
        // "everything" does not wrap round.
        r = wm::MakeRect(rect->left + client.left, rect->top + client.top, rect->right + client.left,
                         rect->bottom + client.top);
        r = wm::RectIntersection(r, client);
    }
    AddUpdate(hwnd, wm::RectSet(r), erase != 0, false, false);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return;
    // Only the client region shrinks; a pending frame is left alone. The erase request lapses once
    // no area remains.
    if (rect) w->update.Subtract(*rect);
    else w->update.Clear();
    if (w->update.Empty()) w->erasePending = false;
}

// Paints at once by sending WM_PAINT rather than waiting for the message loop, the parent before
// its children.
void UpdateWindow(HWND hwnd) {
    if (!wm::TreeVisible(Find(hwnd))) return;
    wm::PaintFrameIfDue(hwnd);
    const Window* w = Find(hwnd);
    if (w && !w->update.Empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
    // Each message sent can destroy the window or change its children, hence the fresh lookup here
    // and the copied list below.
    w = Find(hwnd);
    if (!w) return;
    const std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) UpdateWindow(*it);
}

}  // namespace win
