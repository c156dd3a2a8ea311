// Helpers for a dialog that holds spin-arrow controls.
#include "module/spinarrow/spinarrow.h"

int16_t StepSpinValue(WORD code, int16_t value, SpinRange& range) {
    int16_t delta = 0;
    switch (code) {
    case SB_LINEUP: delta = range.lineUpStep; break;
    case SB_LINEDOWN: delta = range.lineDownStep; break;
    case SB_PAGEUP: delta = range.pageUpStep; break;
    case SB_PAGEDOWN: delta = range.pageDownStep; break;
    case SB_THUMBPOSITION: value = range.firstPreset; break;
    case SB_THUMBTRACK: value = range.secondPreset; break;
    case SB_TOP: value = range.maximum; break;
    case SB_BOTTOM: value = range.minimum; break;
    default: break;
    }
    // 16-bit sum, as the record's owner expects.
    int16_t result = static_cast<int16_t>(static_cast<uint16_t>(value) + static_cast<uint16_t>(delta));
    // The upper limit wins when the limits are crossed.
    if (result > range.maximum) {
        range.status = SPIN_AT_MAXIMUM;
        return range.maximum;
    }
    if (result < range.minimum) {
        range.status = SPIN_AT_MINIMUM;
        return range.minimum;
    }
    range.status = SPIN_WITHIN;
    return result;
}

WORD MakeSpinArrowWidthOdd(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    int16_t width = static_cast<int16_t>(r.right - r.left);
    if (width % 2 != 0) return 1;
    // Odd widths let the arrows' tips fall on a pixel column of their own.
    r.right = static_cast<int16_t>(r.right + 1);
    HWND parent = GetParent(control);
    POINT topLeft{r.left, r.top};
    POINT bottomRight{r.right, r.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    MoveWindow(control, topLeft.x, topLeft.y, static_cast<int16_t>(width + 1),
               static_cast<int16_t>(r.bottom - r.top), FALSE);
    return 0;
}
