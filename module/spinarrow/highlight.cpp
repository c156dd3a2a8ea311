// Which half the pointer is on, and inverting a half on screen.
#include "module/spinarrow/spinarrow.h"

int16_t SpinArrowHitTest() {
    DWORD pos = GetMessagePos();
    POINT pt{static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
    if (PtInRect(&SpinUpperHalf, pt)) return SPIN_UPPER_HALF;
    if (PtInRect(&SpinLowerHalf, pt)) return SPIN_LOWER_HALF;
    return SPIN_NO_HALF;
}

void ToggleArrowHighlight(HWND control, int16_t which) {
    SpinInvertedHalf = which == SPIN_UPPER_HALF ? SPIN_UPPER_HALF : SPIN_LOWER_HALF;
    const RECT& half = which == SPIN_UPPER_HALF ? SpinUpperHalf : SpinLowerHalf;
    POINT topLeft{half.left, half.top};
    POINT bottomRight{half.right, half.bottom};
    ScreenToClient(control, &topLeft);
    ScreenToClient(control, &bottomRight);
    RECT client{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};

    HDC dc = GetDC(control);
    InvertRect(dc, &client);
    ReleaseDC(control, dc);
    // What is on screen now is right: a pending paint must not undo the inversion.
    ValidateRect(control, &client);
}
