// The saver window's default behaviour: which input wakes it, the reference position, refused
// and nested wake attempts, the pointer nudge and the refused system commands.
#include "module/host/host.h"
#include "host_fixture.h"
#include "module/saver/saver.h"

namespace {

using host_test::HostTest;

// Messages go straight into SaverDefaultProc, and each test reads the outcome from the module's
// wake state, the message queue or the pointer. BaselineTaken and PointerBaseline hold the
// reference position, and WakeCheckActive marks a wake attempt in progress or already granted. A
// granted wake shows up as a WM_CLOSE in the queue, which ClosePosted takes out, so one check does
// not leak into the next. Tests that loop over cases reset the state themselves, because it
// outlives a single message.
LRESULT PlainSaverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SaverDefaultProc(w, m, wp, lp); }

class DefaultProcTest : public HostTest {
protected:
    void SetUp() override {
        StartPlatform(640, 480);
        // Has to follow StartPlatform, which resets the module state and with it SaverSection.
        // RefuseWakes later writes the protection key under this section name.
        LoadString(0, 1007, SaverSection, sizeof SaverSection);
        LoadSaverStrings();
        WNDCLASS wc;
        wc.lpfnWndProc = &PlainSaverProc;
        wc.lpszClassName = "TestSaver";
        ASSERT_NE(RegisterClass(&wc), 0);
        SaverWindow = CreateWindowEx(WS_EX_TOPMOST, "TestSaver", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0,
                                     0, 0, nullptr);
        ASSERT_NE(SaverWindow, 0);
        DrainQueue();
    }

    // Handles everything already queued (painting included), so that a later WM_CLOSE stands out.
    void DrainQueue() { ClosePosted(); }

    // Whether a close request was posted; every other queued message is handled.
    bool ClosePosted() {
        MSG msg;
        bool found = false;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // The close request is swallowed, not dispatched, so the window stays usable for the
            // next case of the same test.
            if (msg.hwnd == SaverWindow && msg.message == WM_CLOSE) {
                found = true;
                continue;
            }
            DispatchMessage(&msg);
        }
        return found;
    }

    // Protection on: the next `attempts` wake attempts are refused, each prompt cancelled with Esc.
    void RefuseWakes(int attempts) {
        WriteProfile(SaverSection, "PWProtected", "1");
        for (int i = 0; i < attempts; ++i) {
            // Both events are stamped 0, so they are due as soon as the prompt waits for input and
            // the clock does not move. The backend takes the event by value, so one variable
            // serves for press and release.
            win::backend::Event esc;
            esc.type = win::backend::EventType::KeyDown;
            esc.vk = VK_ESCAPE;
            backend_->At(0, esc);
            esc.type = win::backend::EventType::KeyUp;
            backend_->At(0, esc);
        }
    }

    // The position travels through the real pointer; the message itself carries 0,0, which the
    // procedure does not look at.
    LRESULT MoveTo(int16_t x, int16_t y) {
        SetCursorPos(x, y);
        return SaverDefaultProc(SaverWindow, WM_MOUSEMOVE, 0, 0);
    }

    POINT Pointer() {
        POINT p;
        GetCursorPos(&p);
        return p;
    }
};

TEST_F(DefaultProcTest, FirstMovementOnlyTakesTheReference) {
    MoveTo(100, 100);
    EXPECT_EQ(BaselineTaken, 1);
    EXPECT_EQ(PointerBaseline.x, 100);
    EXPECT_EQ(PointerBaseline.y, 100);
    EXPECT_FALSE(ClosePosted());
}

TEST_F(DefaultProcTest, WakeDistanceIsMoreThanThreeFromTheReference) {
    struct Case {
        int16_t x, y;
        bool wakes;
    };
    // The distance is the sum of both axes, not the larger one: 102,99 is 2 + 1 = 3 from 100,100
    // and stays asleep, while 102,102 is 2 + 2 = 4 and wakes.
    const Case cases[] = {
        {103, 100, false}, {102, 99, false}, {97, 100, false}, {100, 103, false},
        {104, 100, true},  {102, 102, true}, {98, 98, true},   {100, 96, true},
    };
    for (const Case& c : cases) {
        // A granted wake leaves WakeCheckActive at 1, which would mute every later case. Clearing
        // BaselineTaken makes the next move to 100,100 the reference again.
        BaselineTaken = 0;
        WakeCheckActive = 0;
        MoveTo(100, 100);
        MoveTo(c.x, c.y);
        EXPECT_EQ(ClosePosted(), c.wakes) << c.x << "," << c.y;
    }
}

// Single-pixel steps add up: 103 is still 3 from the reference at 100, and 104 is 4. Measured from
// the previous position each step would be 1 and the saver would not wake.
TEST_F(DefaultProcTest, DistanceIsMeasuredFromTheReferenceNotTheLastPosition) {
    MoveTo(100, 100);
    MoveTo(101, 100);
    MoveTo(102, 100);
    MoveTo(103, 100);
    EXPECT_FALSE(ClosePosted());
    MoveTo(104, 100);
    EXPECT_TRUE(ClosePosted());
}

TEST_F(DefaultProcTest, TheMessagePositionIsNotRead) {
    SetCursorPos(100, 100);
    // The two message positions lie far more than three apart while the pointer rests at 100,100,
    // so a close here would mean that lParam had been used.
    SaverDefaultProc(SaverWindow, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    SaverDefaultProc(SaverWindow, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    EXPECT_FALSE(ClosePosted());
}

TEST_F(DefaultProcTest, DeactivationTakesTheReferenceThenWakesBeyondTheDistance) {
    for (UINT message : {WM_ACTIVATE, WM_ACTIVATEAPP}) {
        BaselineTaken = 0;
        WakeCheckActive = 0;
        SetCursorPos(50, 50);
        // A wParam of 0 means deactivation for both messages. From 50,50 the later positions are 2
        // + 1 = 3 away, which is tolerated, and 2 + 2 = 4, which wakes.
        SaverDefaultProc(SaverWindow, message, 0, 0);
        EXPECT_EQ(BaselineTaken, 1);
        EXPECT_FALSE(ClosePosted());
        SetCursorPos(52, 51);
        SaverDefaultProc(SaverWindow, message, 0, 0);
        EXPECT_FALSE(ClosePosted());
        SetCursorPos(52, 52);
        SaverDefaultProc(SaverWindow, message, 0, 0);
        EXPECT_TRUE(ClosePosted()) << message;
    }
}

TEST_F(DefaultProcTest, ActivationIsNotAMovementTest) {
    SetCursorPos(50, 50);
    SaverDefaultProc(SaverWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    SaverDefaultProc(SaverWindow, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(BaselineTaken, 0);
}

TEST_F(DefaultProcTest, KeysAndButtonsWakeAndReleasesDoNot) {
    struct Case {
        UINT message;
        bool wakes;
    };
    const Case cases[] = {
        {WM_KEYDOWN, true},      {WM_SYSKEYDOWN, true},   {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, true},
        {WM_MBUTTONDOWN, true},  {WM_KEYUP, false},       {WM_SYSKEYUP, false},   {WM_CHAR, false},
        {WM_LBUTTONUP, false},   {WM_LBUTTONDBLCLK, false}, {WM_RBUTTONUP, false}, {WM_MBUTTONUP, false},
    };
    for (const Case& c : cases) {
        // Without this reset the first waking message would silence the rest of the table. The
        // pointer is put back as well, since a button press moves it.
        WakeCheckActive = 0;
        SetCursorPos(200, 200);
        SaverDefaultProc(SaverWindow, c.message, 0x41, 0);
        EXPECT_EQ(ClosePosted(), c.wakes) << std::hex << c.message;
    }
}

TEST_F(DefaultProcTest, SuccessfulWakeKeepsTheCheckFlagAndAnswersLaterInputWithZero) {
    SaverDefaultProc(SaverWindow, WM_KEYDOWN, 0x41, 0);
    EXPECT_TRUE(ClosePosted());
    // The flag staying at 1 is what keeps a second key from posting a second close.
    EXPECT_EQ(WakeCheckActive, 1);
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_KEYDOWN, 0x41, 0), 0);
    EXPECT_FALSE(ClosePosted());
}

TEST_F(DefaultProcTest, InputDuringARunningCheckStartsNoAttemptButAButtonStillNudges) {
    // Set by hand to imitate an attempt that is still running, without opening a prompt.
    WakeCheckActive = 1;
    SetCursorPos(100, 100);
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(Pointer().x, 101);
    EXPECT_EQ(Pointer().y, 99);
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_KEYDOWN, 0x41, 0), 0);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(WakeCheckActive, 1);
}

TEST_F(DefaultProcTest, RefusedMovementWakeDropsTheReference) {
    RefuseWakes(1);
    MoveTo(100, 100);
    // Ten pixels away starts an attempt, and the queued Esc cancels its prompt before the call
    // returns. The flag must be back at 0 afterwards, or no later input could wake the saver.
    MoveTo(110, 100);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(WakeCheckActive, 0);
    EXPECT_EQ(BaselineTaken, 0);
    // The next movement only takes a new reference.
    MoveTo(111, 100);
    EXPECT_EQ(BaselineTaken, 1);
    EXPECT_EQ(PointerBaseline.x, 111);
    EXPECT_EQ(GetFocus(), SaverWindow);
}

// Only a refused movement drops the reference; these three kinds of input leave it alone. The
// pointer is 20 + 20 = 40 away, so the deactivation also counts as an attempt and uses up its own
// Esc.
TEST_F(DefaultProcTest, RefusedKeyButtonOrDeactivationWakeKeepsTheReference) {
    RefuseWakes(3);
    for (UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_ACTIVATE}) {
        BaselineTaken = 0;
        MoveTo(100, 100);
        SetCursorPos(120, 120);
        SaverDefaultProc(SaverWindow, message, 0, 0);
        EXPECT_FALSE(ClosePosted());
        EXPECT_EQ(BaselineTaken, 1) << std::hex << message;
        EXPECT_EQ(PointerBaseline.x, 100);
        EXPECT_EQ(PointerBaseline.y, 100);
    }
}

TEST_F(DefaultProcTest, ButtonPressNudgesThePointer) {
    struct Case {
        int16_t x, y, endX, endY;
    };
    // Normally the pointer goes one right and one up. On the top row y stays 0, on the right edge
    // x stays 639, and in the bottom right corner it goes left and up. In each of these cases it
    // ends somewhere other than where it began.
    const Case cases[] = {{100, 100, 101, 99}, {639, 479, 638, 478}, {0, 0, 1, 0}, {639, 200, 639, 199}};
    for (const Case& c : cases) {
        WakeCheckActive = 1;  // no attempt: only the nudge
        SetCursorPos(c.x, c.y);
        SaverDefaultProc(SaverWindow, WM_RBUTTONDOWN, MK_RBUTTON, 0);
        EXPECT_EQ(Pointer().x, c.endX) << c.x << "," << c.y;
        EXPECT_EQ(Pointer().y, c.endY) << c.x << "," << c.y;
    }
}

TEST_F(DefaultProcTest, CloseAndScreenSaveCommandsAreRefused) {
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    // Everything is dispatched here, WM_CLOSE included, so a close that had slipped through would
    // reach the window before the check below.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_TRUE(IsWindow(SaverWindow));
}

TEST_F(DefaultProcTest, DeactivationOfTheFrameIsRefusedOnlyWhileWatching) {
    // Answering 0 to WM_NCACTIVATE refuses the change to an inactive frame. With the flag at 1 the
    // answer is nonzero and the change may go ahead.
    EXPECT_EQ(SaverDefaultProc(SaverWindow, WM_NCACTIVATE, 0, 0), 0);
    WakeCheckActive = 1;
    EXPECT_NE(SaverDefaultProc(SaverWindow, WM_NCACTIVATE, 0, 0), 0);
}

TEST_F(DefaultProcTest, SetCursorHidesThePointer) {
    SetCursor(LoadCursor(0, IDC_ARROW));
    // The low word 1 is HTCLIENT, the pointer being over the client area. An arrow is set first so
    // that there is a visible shape to hide.
    SaverDefaultProc(SaverWindow, WM_SETCURSOR, SaverWindow, MAKELPARAM(1, WM_MOUSEMOVE));
    EXPECT_FALSE(backend_->pointerShown());
}

TEST_F(DefaultProcTest, DestroyPostsQuitWithZero) {
    DestroyWindow(SaverWindow);
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
        // PeekMessage hands WM_QUIT out like any other message, with the exit code in wParam.
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 0);
        }
    }
    EXPECT_TRUE(quit);
}

}  // namespace
