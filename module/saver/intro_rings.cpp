// Rings: one black outline per tick, one pixel further in (kind 0), or one in every group of 32
// pixels from the edge (kind 1).
#include "module/saver/intro_kinds.h"

namespace intro {

namespace {
constexpr int16_t kGroup = 32;

void DrawSingleRing(const RECT& c, HDC dc) {
    const int16_t n = IntroStep;
    if (c.right - n > c.left + n && c.top + n < c.bottom - n) {
        Rectangle(dc, static_cast<int16_t>(c.left + n), static_cast<int16_t>(c.top + n),
                  static_cast<int16_t>(c.right - n), static_cast<int16_t>(c.bottom - n));
        IntroStep = static_cast<int16_t>(n + 1);
    } else {
        IntroRunning = 0;
    }
}

void DrawRingSet(const RECT& c, HDC dc) {
    const int16_t n = IntroStep;
    if (n >= kGroup) {
        IntroRunning = 0;
        return;
    }
    auto l = static_cast<int16_t>(c.left + n), t = static_cast<int16_t>(c.top + n);
    auto r = static_cast<int16_t>(c.right - n), b = static_cast<int16_t>(c.bottom - n);
    while (r >= l && t <= b) {
        Rectangle(dc, l, t, r, b);
        l = static_cast<int16_t>(l + kGroup), t = static_cast<int16_t>(t + kGroup);
        r = static_cast<int16_t>(r - kGroup), b = static_cast<int16_t>(b - kGroup);
    }
    // Counted also when nothing fitted, so the kind always takes its 32 ticks.
    IntroStep = static_cast<int16_t>(n + 1);
}
}  // namespace

void DrawRings(const RECT& client, HDC dc, WORD index) {
    FrameObjects objects(dc, FrameObjects::Fill::Hollow);
    if (index == 0) {
        DrawSingleRing(client, dc);
    } else {
        DrawRingSet(client, dc);
    }
}

}  // namespace intro
