// The screen the drawing layer draws on and the record of what changed on it since the window
// manager last presented.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/internal.h"

namespace win::gdi_internal {

namespace {

backend::Surface* g_screen = nullptr;
std::vector<RECT> g_damage;

// Past this many separate rectangles a new one is merged into the one it costs least to join:
// the list stays short to walk and to present, and nested outlines (four edges each; the ring
// sets on a large screen draw 34 at once) stay apart from the inside they enclose.
constexpr size_t kMaxRects = 256;

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
    RECT u;
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.right = std::max(a.right, b.right);
    u.bottom = std::max(a.bottom, b.bottom);
    return u;
}

}  // namespace

void AttachScreen(backend::Surface* screen) {
    g_screen = screen;
    g_damage.clear();
    g_damage.reserve(kMaxRects);
}

backend::Surface* Screen() { return g_screen; }

void AddDamage(const RECT& r) {
    RECT c = r;
    if (g_screen) {
        c.left = std::max<int16_t>(c.left, 0);
        c.top = std::max<int16_t>(c.top, 0);
        c.right = static_cast<int16_t>(std::min<int>(c.right, g_screen->width));
        c.bottom = static_cast<int16_t>(std::min<int>(c.bottom, g_screen->height));
    }
    if (c.right <= c.left || c.bottom <= c.top) return;
    for (;;) {
        // A rectangle that overlaps another so much that their union is no larger than the two
        // presented apart (one inside the other included) becomes that union.
        for (size_t i = 0; i < g_damage.size();) {
            const RECT u = Union(c, g_damage[i]);
            if (Area(u) <= Area(c) + Area(g_damage[i])) {
                c = u;
                g_damage[i] = g_damage.back();
                g_damage.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        if (g_damage.size() < kMaxRects) {
            g_damage.push_back(c);
            return;
        }
        // Full: join the one whose union with it adds the fewest pixels that neither holds.
        size_t best = 0;
        int64_t bestCost = 0;
        for (size_t i = 0; i < g_damage.size(); ++i) {
            const int64_t cost = Area(Union(c, g_damage[i])) - Area(g_damage[i]) - Area(c);
            if (i == 0 || cost < bestCost) best = i, bestCost = cost;
        }
        c = Union(c, g_damage[best]);
        g_damage[best] = g_damage.back();
        g_damage.pop_back();
    }
}

void TakeDamage(std::vector<RECT>& out) {
    // Merged rectangles may overlap: never present more than their bounding box.
    int64_t sum = 0;
    RECT box = g_damage.empty() ? RECT{} : g_damage[0];
    for (const RECT& d : g_damage) sum += Area(d), box = Union(box, d);
    if (sum > Area(box)) {
        out.assign(1, box);
    } else {
        out.assign(g_damage.begin(), g_damage.end());
    }
    g_damage.clear();
}

}  // namespace win::gdi_internal
