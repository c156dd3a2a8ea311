// Scatter: one random square of the screen combined onto another random place per tick, 127 in
// all, with the kind's raster operation. No pen or brush of its own: the merge uses the context's
// default white brush.
#include "module/saver/intro_kinds.h"

namespace intro {

void DrawScatter(const RECT& c, HDC dc, WORD index) {
    static constexpr DWORD kOperations[] = {SRCCOPY, SRCAND, SRCINVERT, MERGECOPY};
    // The count rises before the test: 127 copies, not 128.
    IntroStep = static_cast<int16_t>(IntroStep + 1);
    if (IntroStep >= 128) {
        IntroRunning = 0;
        return;
    }
    const auto width = static_cast<int16_t>(c.right - c.left);
    const auto height = static_cast<int16_t>(c.bottom - c.top);
    const auto s = FitSquare(c, static_cast<int16_t>(rand() % 65 + 64));
    const int16_t sx = RandomPlace(c.left, width, s);
    const int16_t sy = RandomPlace(c.top, height, s);
    const int16_t dx = RandomPlace(c.left, width, s);
    const int16_t dy = RandomPlace(c.top, height, s);
    BitBlt(dc, dx, dy, s, s, dc, sx, sy, kOperations[index]);
}

}  // namespace intro
