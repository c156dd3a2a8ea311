// The full-screen saver window: keeps the desktop on screen, remembers it in a snapshot, and
// draws one intro frame or one band step per tick.
#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/saver/saver.h"

HBITMAP DesktopSnapshot;
WORD TimerStarted;
WORD FirstEraseSeen;
const module_state::KeepInitialValues kKept{DesktopSnapshot, TimerStarted, FirstEraseSeen};

namespace {

constexpr UINT kTickTimer = 200;

// The snapshot is one column and one row larger than the client area, as the band's copy asks
// for one column more than it shows.
void TakeDesktopSnapshot(HWND window) {
    HDC windowDc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    const auto width = static_cast<int16_t>(client.right - client.left + 1);
    const auto height = static_cast<int16_t>(client.bottom - client.top + 1);
    DesktopSnapshot = CreateCompatibleBitmap(windowDc, width, height);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HGDIOBJ previous = SelectObject(memoryDc, DesktopSnapshot);
    if (previous != 0) {
        // The window has not painted yet, so its context still shows the desktop.
        BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        SelectObject(memoryDc, previous);
    }
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
}

void EraseBlack(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        LoadSaverStrings();
        ReadSaverSettings();
        TakeDesktopSnapshot(window);
        TimerStarted = SetTimer(window, kTickTimer, Speed, nullptr);
        srand(time_seconds());
        FirstEraseSeen = 0;
        break;
    case WM_DESTROY:
        if (DesktopSnapshot != 0) DeleteObject(DesktopSnapshot);
        if (TimerStarted != 0) KillTimer(window, kTickTimer);
        break;
    case WM_ERASEBKGND:
        // The first erase would hide the desktop that the intro is about to play over.
        if (FirstEraseSeen == 0) {
            FirstEraseSeen = 1;
        } else {
            EraseBlack(window, static_cast<HDC>(wParam));
        }
        return 0;
    case WM_TIMER:
        // Any timer id ticks: only one timer is ever started.
        if (RunIntroStep(window) == 0) MoveScanBand(window);
        break;
    default:
        break;
    }
    return SaverDefaultProc(window, message, wParam, lParam);
}
