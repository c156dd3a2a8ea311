// Presses, pointer tracking, releases and the repeat timer. One press at a time for the whole
// module: the state below is shared by every spin-arrow control.
#include "module/common/common.h"
#include "module/common/module_state.h"
#include "module/spinarrow/spinarrow.h"

UINT SpinPressButton;
HWND SpinPressedControl;
WORD SpinPressShifted;
HWND SpinParent;
RECT SpinUpperHalf;
RECT SpinLowerHalf;
int16_t SpinInvertedHalf = SPIN_NO_HALF;
TIMERPROC SpinRepeatCallback;
const module_state::KeepInitialValues kKept{SpinPressButton, SpinPressedControl, SpinPressShifted, SpinParent,
    SpinUpperHalf, SpinLowerHalf, SpinInvertedHalf, SpinRepeatCallback};

namespace {

UINT ControlId(HWND control) { return GetWindowWord(control, GWW_ID); }

void Notify(HWND control, WPARAM code) {
    SendMessage(SpinParent, WM_VSCROLL, code, MAKELPARAM(static_cast<WORD>(ControlId(control)), control));
}

// The row between the halves belongs to neither, so a press there has no arrow to act on.
void ComputeHalves(HWND control) {
    RECT w;
    GetWindowRect(control, &w);
    int16_t mid = static_cast<int16_t>((static_cast<int>(w.top) + static_cast<int>(w.bottom)) / 2);
    SpinUpperHalf = RECT{w.left, w.top, w.right, mid};
    SpinLowerHalf = RECT{w.left, static_cast<int16_t>(mid + 1), w.right, w.bottom};
}

void RemoveHighlight(HWND control) {
    if (SpinInvertedHalf != SPIN_NO_HALF) ToggleArrowHighlight(control, SpinInvertedHalf);
    SpinInvertedHalf = SPIN_NO_HALF;
}

// Moves the inversion onto `half`, taking it off the other one first.
void HighlightOnly(HWND control, int16_t half) {
    int16_t other = half == SPIN_UPPER_HALF ? SPIN_LOWER_HALF : SPIN_UPPER_HALF;
    if (SpinInvertedHalf == other) ToggleArrowHighlight(control, other);
    if (SpinInvertedHalf != half) ToggleArrowHighlight(control, half);
}

bool Pressing(HWND control) { return SpinPressButton != 0 && SpinPressedControl == control; }

// A press whose control no longer holds the capture will never see its release.
bool CaptureLost(HWND control) { return GetCapture() != control; }

void StopRepeat(HWND control) {
    if (!SpinRepeatCallback) return;
    KillTimer(control, ControlId(control));
    FreeProcInstance(SpinRepeatCallback);
    SpinRepeatCallback = nullptr;
}

// The state is cleared and the timer stopped before anything is sent, so a parent that reacts to
// the end code finds the control idle.
void EndPress(HWND control, bool notify) {
    bool repeating = SpinPressShifted == 0;
    SpinPressButton = 0;
    SpinPressedControl = 0;
    SpinPressShifted = 0;
    if (GetCapture() == control) ReleaseCapture();
    RemoveHighlight(control);
    StopRepeat(control);
    if (notify && repeating) Notify(control, SB_ENDSCROLL);
}

}  // namespace

void PressSpinArrow(HWND control, UINT button, WPARAM keys) {
    if (SpinPressButton != 0 && CaptureLost(SpinPressedControl)) AbandonSpinArrowPress(SpinPressedControl, TRUE);
    if (SpinPressButton != 0) return;
    ComputeHalves(control);
    int16_t h = SpinArrowHitTest();
    if (h == SPIN_NO_HALF) return;

    SpinPressButton = button;
    SpinPressedControl = control;
    SetCapture(control);
    SpinParent = GetParent(control);
    ToggleArrowHighlight(control, h);

    bool left = button == WM_LBUTTONDOWN;
    if (keys & MK_SHIFT) {
        // A jump: notified at once, no repeat; the press lasts until its release all the same.
        SpinPressShifted = 1;
        Notify(control, static_cast<WPARAM>(h + (left ? SB_TOP : SB_THUMBPOSITION)));
        Notify(control, SB_ENDSCROLL);
        return;
    }
    SpinPressShifted = 0;
    Notify(control, static_cast<WPARAM>(h + (left ? SB_LINEUP : SB_PAGEUP)));
    if (!Pressing(control)) return;  // the parent ended the press while handling the code
    SpinRepeatCallback = MakeProcInstance(&SpinArrowRepeat, ModuleInstance);
    if (SpinRepeatCallback) SetTimer(control, ControlId(control), SPIN_FIRST_DELAY, SpinRepeatCallback);
}

void TrackSpinArrow(HWND control) {
    if (!Pressing(control)) return;
    int16_t h = SpinArrowHitTest();
    if (h == SPIN_NO_HALF) {
        RemoveHighlight(control);
    } else {
        HighlightOnly(control, h);
    }
}

void ReleaseSpinArrow(HWND control, UINT release) {
    UINT matching = release == WM_LBUTTONUP ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (!Pressing(control) || SpinPressButton != matching) return;
    EndPress(control, true);
}

void AbandonSpinArrowPress(HWND control, BOOL notify) {
    if (Pressing(control)) EndPress(control, notify != FALSE);
}

void SpinArrowRepeat(HWND control, UINT, UINT timerId, DWORD) {
    if (!Pressing(control) || !SpinRepeatCallback) {
        // A tick left over from a press that has ended: it must not come back.
        KillTimer(control, timerId);
        return;
    }
    if (CaptureLost(control)) {
        AbandonSpinArrowPress(control, TRUE);
        return;
    }
    int16_t h = SpinArrowHitTest();
    if (h != SPIN_NO_HALF) {
        Notify(control, static_cast<WPARAM>(h + (SpinPressButton == WM_RBUTTONDOWN ? SB_PAGEUP : SB_LINEUP)));
        if (!Pressing(control) || !SpinRepeatCallback) return;
    }
    SetTimer(control, timerId, SPIN_REPEAT_DELAY, SpinRepeatCallback);
}
