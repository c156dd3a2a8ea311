// Keeping the screen right across changes: every window gets the area it newly shows as update
// region, uncovered desktop gets its picture back, and a window moved without repainting takes
// its pixels along.
#include "platform/user/wm.h"

#include "platform/state.h"

namespace win::wm {

namespace {

struct Changes {
    int depth = 0;
    std::vector<HWND> movedInside;  // windows moved within an outer change: they repaint whole
};
Changes& C() { return platform_state::Get<Changes>(); }

RectSet DesktopArea() {
    RectSet area(ScreenRect());
    for (HWND t : TopLevels()) {
        const Window* w = Find(t);
        if (w && (w->style & WS_VISIBLE)) area.Subtract(WindowRectOnScreen(w));
    }
    return area;
}

RectSet Shifted(RectSet r, POINT d) {
    r.Offset(d.x, d.y);
    return r;
}

}  // namespace

ScreenChange::ScreenChange(HWND moved, POINT delta, bool copyBits)
    : outer_(C().depth++ == 0), moved_(moved), delta_(delta), copyBits_(copyBits) {
    ScreenArrangementChanged();
    if (!outer_) {
        // A move inside another change: the outer one compares before with after in place, so
        // the moved window repaints whole rather than show pixels that did not travel with it.
        if (moved) C().movedInside.push_back(moved);
        return;
    }
    for (HWND h : AllWindowsPreorder()) {
        const Window* w = Find(h);
        if (!TreeVisible(w)) continue;
        entries_.push_back(Entry{h, w->parent, VisibleArea(w), moved && IsAncestor(moved, h)});
    }
    desktopBefore_ = DesktopArea();
}

ScreenChange::~ScreenChange() {
    --C().depth;
    ScreenArrangementChanged();
    if (!outer_) return;
    std::unordered_map<HWND, RectSet> after;
    for (HWND h : AllWindowsPreorder()) {
        const Window* w = Find(h);
        if (TreeVisible(w)) after[h] = VisibleArea(w);
    }
    auto afterOf = [&](HWND h) {
        auto it = after.find(h);
        return it == after.end() ? RectSet{} : it->second;
    };

    // A window moved without repainting: its old pixels go to the new place first, read before
    // anything is written.
    if (moved_ && copyBits_) {
        for (const Entry& e : entries_) {
            if (e.hwnd != moved_) continue;
            RectSet dest = Shifted(e.before, delta_);
            dest.Intersect(afterOf(moved_));
            MoveScreenPixels(dest, delta_);
        }
    }

    std::unordered_map<HWND, RectSet> gained;
    std::unordered_map<HWND, bool> childLeft;
    for (const auto& [h, area] : after) gained[h] = area;
    for (const Entry& e : entries_) {
        // What the window showed before, where it is now.
        RectSet ref = e.inMoved ? (copyBits_ ? Shifted(e.before, delta_) : RectSet{}) : e.before;
        if (gained.count(e.hwnd)) gained[e.hwnd].Subtract(ref);
        // What a child no longer shows is its parent's (and the parent's other children's) again.
        if (e.parent && after.count(e.parent)) {
            RectSet left = e.hwnd == moved_ ? e.before : ref;
            left.Subtract(afterOf(e.hwnd));
            left.Intersect(afterOf(e.parent));
            if (!left.Empty()) {
                gained[e.parent].Add(left);
                childLeft[e.parent] = true;
            }
        }
    }
    for (HWND h : C().movedInside) {
        if (after.count(h)) {
            gained[h].Add(after[h]);
            childLeft[h] = true;
        }
    }
    C().movedInside.clear();
    for (HWND h : AllWindowsPreorder()) {
        auto it = gained.find(h);
        if (it != gained.end() && !it->second.Empty()) InvalidateScreenArea(h, it->second, childLeft[h]);
    }

    RectSet uncovered = DesktopArea();
    uncovered.Subtract(desktopBefore_);
    RestoreDesktop(uncovered);
    PointerSceneChanged();
}

}  // namespace win::wm
