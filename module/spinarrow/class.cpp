// The cpArrow class and its window procedure.
#include "module/spinarrow/spinarrow.h"

const char SpinArrowClassName[] = "cpArrow";

ATOM RegisterSpinArrowClass(HINSTANCE instance) {
    WNDCLASS wc;
    // No CS_DBLCLKS: a quick second click is a press of its own.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &ARROWCONTROLPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = SpinArrowClassName;
    return RegisterClass(&wc);
}

LRESULT ARROWCONTROLPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintSpinArrow(control);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        PressSpinArrow(control, message, wParam);
        return 0;
    // The class never asks for double-clicks; one that is sent anyway is a press like any other.
    case WM_LBUTTONDBLCLK:
        PressSpinArrow(control, WM_LBUTTONDOWN, wParam);
        return 0;
    case WM_RBUTTONDBLCLK:
        PressSpinArrow(control, WM_RBUTTONDOWN, wParam);
        return 0;
    case WM_MOUSEMOVE:
        TrackSpinArrow(control);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ReleaseSpinArrow(control, message);
        return 0;
    case WM_CANCELMODE:
        // The capture is being taken away: finish the press as a release would.
        AbandonSpinArrowPress(control, TRUE);
        return 0;
    case WM_DESTROY:
        // The parent may be going too: end the press quietly.
        AbandonSpinArrowPress(control, FALSE);
        break;
    default:
        break;
    }
    return DefWindowProc(control, message, wParam, lParam);
}
