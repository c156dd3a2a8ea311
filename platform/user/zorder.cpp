// The stacking order of top-level windows: topmost ones above the rest, owned windows above
// their owner.
#include <algorithm>

#include "platform/user/wm.h"

namespace win::wm {

namespace {

// Windows owned by `owner`, directly or through others, in their present order.
void CollectOwned(HWND owner, std::vector<HWND>& out) {
    for (HWND t : TopLevels()) {
        const Window* w = Find(t);
        if (w && w->owner == owner && std::find(out.begin(), out.end(), t) == out.end()) {
            out.push_back(t);
            CollectOwned(t, out);
        }
    }
}

void Restack(std::vector<HWND> group) {
    auto& tops = TopLevels();
    std::vector<HWND> order = TopLevels();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](HWND h) { return std::find(group.begin(), group.end(), h) != group.end(); }),
                order.end());
    group.insert(group.end(), order.begin(), order.end());
    std::stable_partition(group.begin(), group.end(), [](HWND h) { return EffectiveTopmost(Find(h)); });
    tops = group;
}

}  // namespace

bool EffectiveTopmost(const Window* w) {
    // A window owned by a topmost one stays above it, so it is topmost too.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (w->exStyle & WS_EX_TOPMOST) return true;
        w = Find(w->owner);
    }
    return false;
}

void InsertTopLevel(HWND hwnd) { Restack({hwnd}); }

void BringToTop(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w || IsChildWindow(w)) return;
    std::vector<HWND> owned;
    CollectOwned(hwnd, owned);
    // Keep the owned windows' order among themselves, all of them above the owner.
    std::vector<HWND> group;
    for (HWND t : TopLevels()) {
        if (std::find(owned.begin(), owned.end(), t) != owned.end()) group.push_back(t);
    }
    group.push_back(hwnd);
    ScreenChange change;
    Restack(group);
}

}  // namespace win::wm
