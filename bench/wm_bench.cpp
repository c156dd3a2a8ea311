// The window manager's own costs: one timer tick through the loop, and showing and hiding a
// dialog-sized window with controls over a full-screen window (exposure, update regions, paints).
#include <benchmark/benchmark.h>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"

namespace {

using namespace win;

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Both benchmarks call this after StartFake and before creating a window, since CreateWindowEx
// looks the class up by name.
void RegisterPlain() {
    WNDCLASS wc;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "BenchPlain";
    // A system colour passed as a class brush is its index plus one, which keeps 0 free to mean no
    // brush.
    wc.hbrBackground = COLOR_BTNFACE + 1;
    RegisterClass(&wc);
}

void BM_TimerTick(benchmark::State& state) {
    fake::StartFake(640, 480);
    RegisterPlain();
    const HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, "BenchPlain", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                     0, nullptr);
    // With no callback, the timer arrives as WM_TIMER through GetMessage and DispatchMessage, the
    // path being timed.
    SetTimer(hwnd, 200, 250, nullptr);
    MSG msg;
    for (auto _ : state) {
        GetMessage(&msg, 0, 0, 0);
        DispatchMessage(&msg);
    }
    port::Stop();
}
BENCHMARK(BM_TimerTick);

void BM_ShowHideDialog(benchmark::State& state) {
    fake::StartFake(640, 480);
    RegisterPlain();
    CreateWindowEx(WS_EX_TOPMOST, "BenchPlain", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    // Created without WS_VISIBLE, so the first ShowWindow in the loop is a real change from hidden
    // to shown.
    const HWND dialog = CreateWindowEx(WS_EX_TOPMOST, "BenchPlain", "", WS_POPUP | WS_CAPTION, 180, 160, 275, 150,
                                       0, 0, 0, nullptr);
    // Controls fill rows of four: i = 5 lands in column 1, row 1, at x = 65, y = 30.
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        CreateWindow("BenchPlain", "", WS_CHILD | WS_VISIBLE, static_cast<int16_t>(5 + (i % 4) * 60),
                     static_cast<int16_t>(5 + (i / 4) * 25), 55, 20, dialog, static_cast<HMENU>(i + 1), 0, nullptr);
    }
    MSG msg;
    for (auto _ : state) {
        ShowWindow(dialog, SW_SHOW);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        // Draining the queue after each change keeps the paints it causes inside the same
        // iteration.
        ShowWindow(dialog, SW_HIDE);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    port::Stop();
}
// The run with 0 controls is the baseline for what 12 add.
BENCHMARK(BM_ShowHideDialog)->Arg(0)->Arg(12);

}  // namespace
