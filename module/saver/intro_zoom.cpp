// Zoom: the picture inside the black border shrinks 32 pixels on each side per tick, and the
// freed 32-pixel band turns black.
#include "module/saver/intro_kinds.h"

namespace intro {

void DrawZoom(const RECT& c, HDC dc) {
    FrameObjects objects(dc, FrameObjects::Fill::Hollow);
    const auto n = static_cast<int16_t>(IntroStep + 32);
    IntroStep = n;
    if (c.right - n <= c.left + n || c.top + n >= c.bottom - n) {
        IntroRunning = 0;
        return;
    }
    const int width = c.right - c.left, height = c.bottom - c.top;
    StretchBlt(dc, static_cast<int16_t>(c.left + n), static_cast<int16_t>(c.top + n),
               static_cast<int16_t>(width - 2 * n - 1), static_cast<int16_t>(height - 2 * n - 1), dc,
               static_cast<int16_t>(c.left + n - 32), static_cast<int16_t>(c.top + n - 32),
               static_cast<int16_t>(width - 2 * n + 63), static_cast<int16_t>(height - 2 * n + 63), SRCCOPY);
    for (int i = n - 32; i <= n - 1; ++i) {
        Rectangle(dc, static_cast<int16_t>(c.left + i), static_cast<int16_t>(c.top + i),
                  static_cast<int16_t>(c.right - i), static_cast<int16_t>(c.bottom - i));
    }
}

}  // namespace intro
