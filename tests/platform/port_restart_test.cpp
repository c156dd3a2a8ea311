// A second run after port::Stop starts from nothing the first one left: no window, timer, hook,
// class, changed system menu or random generator's state carries over, even where the new run's
// handles repeat the old ones.
#include <gtest/gtest.h>

#include <memory>

#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"

namespace {

using namespace win;

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT PassHook(int16_t, WPARAM, LPARAM) { return 0; }

HWND StartRunWithProbe() {
    port::Start(std::make_unique<backend::HeadlessBackend>(64, 48));
    WNDCLASS wc;
    wc.lpfnWndProc = &ProbeProc;
    wc.lpszClassName = "RestartProbe";
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow("RestartProbe", "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 40, 30, 0, 0, 1,
                        nullptr);
}

TEST(PortRestart, ASecondRunInheritsNothingOfTheFirst) {
    const HWND first = StartRunWithProbe();
    ASSERT_NE(first, 0);
    EnableMenuItem(GetSystemMenu(first, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SetTimer(first, 7, 10, nullptr);
    SetWindowsHook(WH_MSGFILTER, &PassHook);
    win::srand(77);
    win::rand();
    port::Stop();

    const HWND second = StartRunWithProbe();  // the class registers again: the table is new
    // Handles begin again, so whatever was kept by handle would now belong to the new window.
    ASSERT_EQ(second, first);
    EXPECT_EQ(GetMenuState(GetSystemMenu(second, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u)
        << "the first run's changed system menu was kept";
    EXPECT_EQ(KillTimer(second, 7), FALSE) << "the first run's timer was kept";
    EXPECT_EQ(UnhookWindowsHook(WH_MSGFILTER, &PassHook), FALSE) << "the first run's hook was kept";
    EXPECT_EQ(win::rand(), 16838) << "the first run's generator was kept: a run starts as seeded with 1";
    port::Stop();
}

}  // namespace
