// Default handling of the saver window: hides the pointer, keeps the window active, refuses the
// commands that would close it, and turns input into a wake attempt.
#include <cstdlib>

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/password/password.h"

POINT PointerBaseline;
WORD BaselineTaken = 0;
WORD WakeCheckActive = 0;
const module_state::KeepInitialValues kKept{PointerBaseline, BaselineTaken, WakeCheckActive};

namespace {

constexpr int16_t kWakeDistance = 3;

LRESULT WakeAttempt(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A check is running (its dialogs dispatch our messages) or has already succeeded.
    if (WakeCheckActive == 1) return 0;
    WakeCheckActive = 1;
    if (CheckPasswordOnWake(SaverWindow)) {
        PostMessage(window, WM_CLOSE, 0, 0);
    } else {
        WakeCheckActive = 0;
        SetFocus(window);
        if (message == WM_MOUSEMOVE) BaselineTaken = 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The position always comes from the pointer itself; the message's own position is not used.
LRESULT MovementTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (BaselineTaken == 0) {
        GetCursorPos(&PointerBaseline);
        BaselineTaken = 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    POINT p;
    GetCursorPos(&p);
    const int16_t dx = static_cast<int16_t>(p.x - PointerBaseline.x);
    const int16_t dy = static_cast<int16_t>(p.y - PointerBaseline.y);
    const int16_t d = static_cast<int16_t>(std::abs(dx) + std::abs(dy));
    if (d > kWakeDistance) return WakeAttempt(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Moves the pointer one pixel right and up, or left and up when the right move was clipped in
// both coordinates (the lower right corner).
void NudgePointer() {
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(static_cast<int16_t>(p.x + 1), static_cast<int16_t>(p.y + 1));
    POINT q;
    GetCursorPos(&q);
    int16_t newX = static_cast<int16_t>(p.x + 1);
    if (q.x != p.x + 1 && q.y != p.y + 1) newX = static_cast<int16_t>(p.x - 1);
    SetCursorPos(newX, static_cast<int16_t>(p.y - 1));
}

}  // namespace

bool CloseSaverWindow() {
    if (!SaverWindow) return false;
    WakeCheckActive = 1;
    PostMessage(SaverWindow, WM_CLOSE, 0, 0);
    return true;
}

LRESULT SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            if (wParam == 0) return MovementTest(window, message, wParam, lParam);
            break;
        case WM_SETCURSOR:
            SetCursor(0);
            break;
        case WM_NCACTIVATE:
            if (wParam == 0 && WakeCheckActive != 1) return 0;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return WakeAttempt(window, message, wParam, lParam);
        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
            break;
        case WM_MOUSEMOVE:
            return MovementTest(window, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            NudgePointer();
            return WakeAttempt(window, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
