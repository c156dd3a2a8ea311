// Slides: the picture moves off the screen, 4 rows or 8 columns a tick, black following it in.
#include "module/saver/intro_kinds.h"

namespace intro {

namespace {

int16_t Sum(int a, int b) { return static_cast<int16_t>(a + b); }

// Where each slide starts, by index: down from the top, up from the bottom, right from the left,
// left from the right.
int16_t StartOf(const RECT& c, WORD index) {
    const int16_t starts[] = {c.top, c.bottom, c.left, c.right};
    return starts[index];
}

// One frame at position p; false when the slide has reached the far edge.
bool SlideOnce(const RECT& c, HDC dc, WORD index, int16_t p) {
    const int16_t L = c.left, T = c.top, R = c.right, B = c.bottom;
    switch (index) {
    case 0:
        if (!(p < B)) return false;
        BitBlt(dc, L, Sum(p, 4), Sum(R, -L), Sum(B - T - p, -4), dc, L, p, SRCCOPY);
        Rectangle(dc, L, p, R, Sum(p, 4));
        IntroStep = Sum(p, 4);
        return true;
    case 1:
        if (!(T < p)) return false;
        BitBlt(dc, L, T, Sum(R, -L), Sum(p - T, -4), dc, L, Sum(T, 4), SRCCOPY);
        Rectangle(dc, L, Sum(p, -4), R, p);
        IntroStep = Sum(p, -4);
        return true;
    case 2:
        if (!(p < R)) return false;
        BitBlt(dc, Sum(p, 8), T, Sum(R - L - p, -8), Sum(B, -T), dc, p, T, SRCCOPY);
        Rectangle(dc, p, T, Sum(p, 8), B);
        IntroStep = Sum(p, 8);
        return true;
    default:
        if (!(L < p)) return false;
        BitBlt(dc, L, T, Sum(p - L, -8), Sum(B, -T), dc, Sum(L, 8), T, SRCCOPY);
        Rectangle(dc, Sum(p, -8), T, p, B);
        IntroStep = Sum(p, -8);
        return true;
    }
}

}  // namespace

void DrawSlide(const RECT& client, HDC dc, WORD index) {
    FrameObjects objects(dc, FrameObjects::Fill::Black);
    if (WipeStarted == 0) {
        WipeStarted = 1;
        IntroStep = StartOf(client, index);
    }
    if (!SlideOnce(client, dc, index, IntroStep)) IntroRunning = 0;
}

}  // namespace intro
