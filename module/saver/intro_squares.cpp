// Black squares: one solid square of side 64 to 128 at a random place per tick, 128 in all.
#include "module/saver/intro_kinds.h"

namespace intro {

void DrawBlackSquares(const RECT& c, HDC dc) {
    FrameObjects objects(dc, FrameObjects::Fill::Black);
    if (IntroStep >= 128) {
        IntroRunning = 0;
        return;
    }
    const auto s = FitSquare(c, static_cast<int16_t>(rand() % 65 + 64));
    const int16_t x = RandomPlace(c.left, static_cast<int16_t>(c.right - c.left), s);
    const int16_t y = RandomPlace(c.top, static_cast<int16_t>(c.bottom - c.top), s);
    Rectangle(dc, x, y, static_cast<int16_t>(x + s), static_cast<int16_t>(y + s));
    IntroStep = static_cast<int16_t>(IntroStep + 1);
}

}  // namespace intro
