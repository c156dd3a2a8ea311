// Timers on the virtual clock: one WM_TIMER per due interval, no pile after a long block, the
// shortest interval, replacing and killing, identifiers, callbacks.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/port.h"
#include "tests/platform/fake_backend.h"
#include "tests/platform/recorder.h"

namespace {

using namespace win;

// Runs the timer calls against a fake back end whose clock, backend->now, the tests read and set
// by hand. A test sets timers on one popup, then takes messages either through Next, whose
// blocking wait moves the clock on to the next deadline, or through PeekMessage after moving the
// clock itself. Dispatching leads to the recorder's window procedure or to a timer callback, and
// the tests check the order, the clock and the log.
class WmTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &fake::StartFake(32, 32);
        ASSERT_NE(rec::Register(), 0);
        hwnd = rec::Popup(RECT{0, 0, 32, 32});
        // Messages left from creating the window must go first, or a test's first Next could
        // return one of them instead of WM_TIMER.
        rec::Drain();
        rec::Log().clear();
    }
    void TearDown() override { port::Stop(); }

    // The next message from a blocking GetMessage, dispatched, with the clock when it came.
    MSG Next() {
        MSG msg;
        EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
        // Timer callbacks run from here, and a window that needs painting would yield WM_PAINT
        // again and again if its procedure never got to validate it.
        DispatchMessage(&msg);
        return msg;
    }

    fake::FakeBackend* backend = nullptr;
    HWND hwnd = 0;
};

TEST_F(WmTimerTest, OneTickPerIntervalOnTheVirtualClock) {
    ASSERT_EQ(SetTimer(hwnd, 200, 250, nullptr), 200);
    std::vector<uint64_t> times;
    for (int i = 0; i < 4; ++i) {
        const MSG msg = Next();
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_EQ(msg.wParam, 200);
        times.push_back(backend->now);
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{250, 500, 750, 1000}));
    // Idle means blocked in the back end until the deadline, never polling.
    EXPECT_EQ(backend->deadlines.back(), 1000u);
}

TEST_F(WmTimerTest, ALongBlockYieldsOneTickNotAPile) {
    SetTimer(hwnd, 1, 100, nullptr);
    backend->now = 1000;  // ten intervals pass while the program is busy elsewhere
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    // The next one is a whole interval after that delivery.
    msg = Next();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(backend->now, 1100u);
}

TEST_F(WmTimerTest, TimersWaitForAnEmptyQueue) {
    SetTimer(hwnd, 1, 100, nullptr);
    // The timer is due before the other two messages exist, yet it comes last: the order goes by
    // kind, posted before paint before timer, not by age.
    backend->now = 100;
    PostMessage(hwnd, WM_USER, 0, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    EXPECT_EQ(Next().message, WM_USER);
    EXPECT_EQ(Next().message, WM_PAINT);
    EXPECT_EQ(Next().message, WM_TIMER);
}

TEST_F(WmTimerTest, IntervalsBelowTheResolutionRunAtTenMilliseconds) {
    struct Case {
        UINT elapse;
        uint64_t first;
    };
    for (const Case c : {Case{0, 10}, Case{1, 10}, Case{9, 10}, Case{10, 10}, Case{11, 11}}) {
        // Starting each round at 0 makes the clock after Next equal to the interval really used: 9
        // is lifted to 10, while 11 stays 11 and is not rounded to 20.
        backend->now = 0;
        SetTimer(hwnd, 5, c.elapse, nullptr);
        Next();
        EXPECT_EQ(backend->now, c.first) << "interval " << c.elapse;
        KillTimer(hwnd, 5);
    }
}

TEST_F(WmTimerTest, SameIdReplacesOtherIdsRunSideBySideKillStops) {
    SetTimer(hwnd, 1, 300, nullptr);
    SetTimer(hwnd, 1, 100, nullptr);  // replaces: the first tick comes after 100, not 300
    SetTimer(hwnd, 2, 250, nullptr);
    std::vector<std::pair<uint64_t, WPARAM>> ticks;
    for (int i = 0; i < 4; ++i) {
        const MSG msg = Next();
        ticks.emplace_back(backend->now, msg.wParam);
    }
    // Timer 1 is due at 100, 200 and 300, and timer 2 slips in at 250 without shifting it.
    EXPECT_EQ(ticks, (std::vector<std::pair<uint64_t, WPARAM>>{{100, 1}, {200, 1}, {250, 2}, {300, 1}}));

    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_EQ(Next().wParam, 2);
    // Timer 2 last ticked at 250, so it is due at 500; a surviving timer 1 would have come first,
    // at 400.
    EXPECT_EQ(backend->now, 500u);
}

TEST_F(WmTimerTest, FailsOnlyForAWindowThatDoesNotExist) {
    EXPECT_EQ(SetTimer(0x7777, 1, 100, nullptr), 0);
    // Identifier 0 is accepted for a window, and the result is still nonzero because 0 reports
    // failure.
    EXPECT_NE(SetTimer(hwnd, 0, 100, nullptr), 0);
}

TEST_F(WmTimerTest, DestroyingTheWindowKillsItsTimers) {
    SetTimer(hwnd, 1, 100, nullptr);
    DestroyWindow(hwnd);
    EXPECT_FALSE(KillTimer(hwnd, 1));
    MSG msg;
    // Far past the due time of 100, so a timer that outlived its window would show up in the
    // PeekMessage below.
    backend->now = 1000;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

// Global because a plain function pointer carries no state; entries outlast the test that made
// them.
std::vector<std::pair<HWND, UINT>> g_callbacks;
void Callback(HWND hwnd, UINT message, UINT id, DWORD) {
    EXPECT_EQ(message, WM_TIMER);
    g_callbacks.emplace_back(hwnd, id);
}

TEST_F(WmTimerTest, CallbacksRunFromDispatchInsteadOfTheWindowProcedure) {
    SetTimer(hwnd, 7, 100, Callback);
    const UINT windowless = SetTimer(0, 0, 150, Callback);
    ASSERT_NE(windowless, 0);
    EXPECT_NE(SetTimer(0, 0, 150, Callback), windowless);  // each window-less timer has its own id
    MSG msg = Next();
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&Callback));
    Next();
    // The ticks at 100 and 150 have been dispatched. The third timer is due at 150 too, but its
    // message has not been fetched, so there are two entries.
    EXPECT_EQ(g_callbacks, (std::vector<std::pair<HWND, UINT>>{{hwnd, 7}, {0, windowless}}));
    EXPECT_TRUE(rec::Entries(hwnd, WM_TIMER).empty());
}

TEST_F(WmTimerTest, APostedTimerMessageCannotNameAnyFunction) {
    g_callbacks.clear();
    SetTimer(hwnd, 7, 100, nullptr);
    // Timer 7 exists but was set without a callback, so dispatch must not call the address found
    // in lParam.
    PostMessage(hwnd, WM_TIMER, 7, reinterpret_cast<LPARAM>(&Callback));
    MSG msg;
    // The clock still stands at 0, so this is the posted message and not a real tick, which is due
    // at 100.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_TRUE(g_callbacks.empty());
}

}  // namespace
