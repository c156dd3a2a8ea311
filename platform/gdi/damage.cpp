// The screen the drawing layer draws on and the record of what changed on it since the window
// manager last presented.
#include <vector>

#include "platform/gdi/geometry.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"

namespace win::gdi_internal {

namespace {

backend::Surface* g_screen = nullptr;
std::vector<RECT> g_damage;

// Past this many separate rectangles the record becomes their bounding box: presenting a little
// more is cheaper than walking a long list.
constexpr size_t kMaxRects = 64;

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

void AttachScreen(backend::Surface* screen) {
    g_screen = screen;
    g_damage.clear();
    g_damage.reserve(kMaxRects);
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
    for (const RECT& d : g_damage)
        if (Inside(c, d)) return;
    std::erase_if(g_damage, [&](const RECT& d) { return Inside(d, c); });
    if (g_damage.size() < kMaxRects) {
        g_damage.push_back(c);
        return;
    }
    for (const RECT& d : g_damage) {
        c.left = std::min(c.left, d.left);
        c.top = std::min(c.top, d.top);
        c.right = std::max(c.right, d.right);
        c.bottom = std::max(c.bottom, d.bottom);
    }
    g_damage.clear();
    g_damage.push_back(c);
}

void TakeDamage(std::vector<RECT>& out) {
    out.assign(g_damage.begin(), g_damage.end());
    g_damage.clear();
}

}  // namespace win::gdi_internal
