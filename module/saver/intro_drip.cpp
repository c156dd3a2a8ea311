// Drip: a random range of columns drops by 1 to 8 rows per tick, black filling in above; 384 in
// all.
#include "module/saver/intro_kinds.h"

namespace intro {

void DrawDrip(const RECT& c, HDC dc) {
    FrameObjects objects(dc, FrameObjects::Fill::Black);
    if (IntroStep >= 384) {
        IntroRunning = 0;
        return;
    }
    IntroStep = static_cast<int16_t>(IntroStep + 1);
    const auto d = static_cast<int16_t>(rand() % 8 + 1);
    const int span = c.right - c.left + 1;
    const auto a = static_cast<int16_t>(rand() % span);
    const auto b = static_cast<int16_t>(rand() % span);
    const int16_t left = a < b ? a : b;
    const int16_t right = a < b ? b : a;
    BitBlt(dc, left, d, static_cast<int16_t>(right - left), static_cast<int16_t>(c.bottom - c.top - d), dc, left, 0,
           SRCCOPY);
    Rectangle(dc, left, 0, right, d);
}

}  // namespace intro
