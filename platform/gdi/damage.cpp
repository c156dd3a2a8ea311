// The screen the drawing layer draws on and the record of what changed on it since the window
// manager last presented.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/row_sources.h"
#include "platform/port.h"

namespace win::gdi_internal {

namespace {

backend::Surface* g_screen = nullptr;
std::vector<RECT> g_damage;

// Past this many separate rectangles a new one is merged into the one it costs least to join:
// the list stays short to walk and to present, and nested outlines (four edges each; the ring
// sets on a large screen draw 34 at once) stay apart from the inside they enclose.
constexpr size_t kMaxRects = 256;
// How many of the latest rectangles a new one is looked up in.
constexpr size_t kRecent = 8;
// How many of the latest a new one may be joined with when the record is full.
constexpr size_t kNearby = 32;
bool g_compacted = false;  // since the last present

int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
    RECT u;
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.right = std::max(a.right, b.right);
    u.bottom = std::max(a.bottom, b.bottom);
    return u;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Joined when their union is no larger than the two presented apart: one holds the other, they
// overlap enough, or they meet along a whole side. Anything else grows by joining.
bool Joinable(const RECT& a, const RECT& b) {
    const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const bool sideBySide = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
    const bool stacked = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
    return (overlap || sideBySide || stacked) && Area(Union(a, b)) <= Area(a) + Area(b);
}

// Once a present, and when the record first fills: the whole list walked for such pairs.
void Compact() {
    for (size_t i = 0; i < g_damage.size(); ++i) {
        for (size_t j = i + 1; j < g_damage.size();) {
            if (Joinable(g_damage[i], g_damage[j])) {
                g_damage[i] = Union(g_damage[i], g_damage[j]);
                g_damage[j] = g_damage.back();
                g_damage.pop_back();
                j = i + 1;  // the union may join ones passed over
            } else {
                ++j;
            }
        }
    }
}

}  // namespace

void AttachScreen(backend::Surface* screen) {
    g_screen = screen;
    g_damage.clear();
    g_damage.reserve(kMaxRects);
    gdi::row_sources::Reset(screen ? screen->height : 0);
}

backend::Surface* Screen() { return g_screen; }

backend::Surface* ScreenToDraw() {
    if (g_screen && port::Started()) port::CurrentBackend().WillDraw();
    return g_screen;
}

void AddDamage(const RECT& r) {
    RECT c = r;
    if (g_screen) {
        c.left = std::max<int16_t>(c.left, 0);
        c.top = std::max<int16_t>(c.top, 0);
        c.right = static_cast<int16_t>(std::min<int>(c.right, g_screen->width));
        c.bottom = static_cast<int16_t>(std::min<int>(c.bottom, g_screen->height));
    }
    if (c.right <= c.left || c.bottom <= c.top) return;
    gdi::row_sources::Drop(c.top, c.bottom);
    // The same place drawn again lately (a pixel at a time, a square twice) adds nothing.
    for (size_t i = g_damage.size(), seen = 0; i > 0 && seen < kRecent; --i, ++seen)
        if (Inside(c, g_damage[i - 1])) return;
    if (g_damage.size() >= kMaxRects && !g_compacted) {
        Compact();
        g_compacted = true;
    }
    while (g_damage.size() >= kMaxRects) {
        // Full: join the one of the latest whose union with it adds the fewest pixels that
        // neither holds (a drawing call's pieces lie near each other, and lately added).
        size_t best = g_damage.size() - 1;
        int64_t bestCost = 0;
        for (size_t i = g_damage.size(), seen = 0; i > 0 && seen < kNearby; --i, ++seen) {
            const RECT& d = g_damage[i - 1];
            const int64_t cost = Area(Union(c, d)) - Area(d) - Area(c);
            if (seen == 0 || cost < bestCost) best = i - 1, bestCost = cost;
        }
        c = Union(c, g_damage[best]);
        g_damage[best] = g_damage.back();
        g_damage.pop_back();
        // The union may now hold others.
        std::erase_if(g_damage, [&](const RECT& d) { return Inside(d, c); });
    }
    g_damage.push_back(c);
}

void TakeDamage(std::vector<RECT>& out) {
    g_compacted = false;
    // Merged rectangles may still overlap: never present more than their bounding box.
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
