// The spin-arrow control: an up arrow above a down arrow that notifies its parent with WM_VSCROLL
// scroll codes, repeats while held, and jumps to a limit or preset with Shift.
#pragma once

#include "platform/api.h"

using namespace win;

// Steps, limits and presets that StepSpinValue applies scroll codes with; the caller owns it.
struct SpinRange {
    int16_t lineUpStep = 0;    // added for code 0
    int16_t lineDownStep = 0;  // added for code 1
    int16_t pageUpStep = 0;    // added for code 2
    int16_t pageDownStep = 0;  // added for code 3
    int16_t maximum = 0;       // upper limit; code 6 sets it
    int16_t minimum = 0;       // lower limit; code 7 sets it
    int16_t firstPreset = 0;   // code 4 sets it
    int16_t secondPreset = 0;  // code 5 sets it
    BYTE status = 0;           // 0 within the limits, 2 clamped to maximum, 4 clamped to minimum
};

constexpr BYTE SPIN_WITHIN = 0;
constexpr BYTE SPIN_AT_MAXIMUM = 2;
constexpr BYTE SPIN_AT_MINIMUM = 4;

// Scroll codes the control sends.
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_ENDSCROLL = 8;

// Which half of a control is meant (hit test results, the inverted half).
constexpr int16_t SPIN_NO_HALF = -1;
constexpr int16_t SPIN_UPPER_HALF = 0;
constexpr int16_t SPIN_LOWER_HALF = 1;

// First repeat after a press, then every tick after it (milliseconds).
constexpr UINT SPIN_FIRST_DELAY = 200;
constexpr UINT SPIN_REPEAT_DELAY = 50;

extern const char SpinArrowClassName[];  // "cpArrow"

// The press state, shared by every spin-arrow control of the module: one press at a time.
extern UINT SpinPressButton;          // 0, WM_LBUTTONDOWN or WM_RBUTTONDOWN
extern HWND SpinPressedControl;       // the control holding the press, 0 when idle
extern WORD SpinPressShifted;         // the press jumped (Shift) and does not repeat
extern HWND SpinParent;               // parent of the latest pressed control
extern RECT SpinUpperHalf;            // screen coordinates, taken at each press
extern RECT SpinLowerHalf;
extern int16_t SpinInvertedHalf;      // SPIN_NO_HALF, SPIN_UPPER_HALF or SPIN_LOWER_HALF
extern TIMERPROC SpinRepeatCallback;  // the repeat timer's callback while a press repeats

ATOM RegisterSpinArrowClass(HINSTANCE instance);
LRESULT ARROWCONTROLPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
void SpinArrowRepeat(HWND control, UINT message, UINT timerId, DWORD time);

// 0 when the current message's pointer position lies in the upper half, 1 in the lower half,
// -1 elsewhere (outside the control or on the divider row).
int16_t SpinArrowHitTest();
// Inverts one half: 0 the upper, any other value the lower.
void ToggleArrowHighlight(HWND control, int16_t which);

// 1 when the control's width was odd already, 0 when it has been widened by one pixel.
WORD MakeSpinArrowWidthOdd(HWND control);
// Applies a scroll code to a value within the range's limits and sets the range's status.
int16_t StepSpinValue(WORD code, int16_t value, SpinRange& range);

// The press handlers behind ARROWCONTROLPROC.
void PaintSpinArrow(HWND control);
void PressSpinArrow(HWND control, UINT button, WPARAM keys);
void TrackSpinArrow(HWND control);
void ReleaseSpinArrow(HWND control, UINT release);
// Ends a press that its control can no longer finish (capture taken away, control destroyed).
void AbandonSpinArrowPress(HWND control, BOOL notify);
