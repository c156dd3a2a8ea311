// Presses, repeats, Shift jumps, releases and the ways a press can end early.
#include "tests/module/spinarrow/spin_fixture.h"

namespace {

using spin_test::Notification;
using spin_test::Received;
using spin_test::SpinArrowTest;
using B = win::backend::Button;

// On a control 15 rows high, row 3 lies inside the upper half (0-6) and row 11 inside the lower
// half (8-14), both well clear of the divider in row 7.
constexpr int16_t kUpperRow = 3, kLowerRow = 11;
// Input times are absolute on the virtual clock. Starting at 1000 leaves room for input before the
// press, such as Shift going down at kStart - 10.
constexpr uint64_t kStart = 1000;

// Holds one control and a copy of its pixels from before the press. A test queues its input with
// times, then lets RunUntil play it up to a checkpoint; later input stays queued, so the state can
// be examined in the middle of a press. Received gives the codes and their times, Inverted what
// the screen shows.
class SpinPress : public SpinArrowTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it registers the control's class and creates parent_, and
        // MakeControl needs both.
        SpinArrowTest::SetUp();
        control_ = MakeControl();
        // Taken while nothing is pressed, since Inverted compares the screen with this copy.
        painted_ = ControlPixels(control_);
    }
    POINT Upper() const { return OnControl(control_, 7, kUpperRow); }
    POINT Lower() const { return OnControl(control_, 7, kLowerRow); }
    // This is (250, 180) on the screen. The control covers columns 120-134 and rows 110-124, so
    // the point is off the control but still within the parent.
    POINT Outside() const { return POINT{static_cast<int16_t>(kParentX + 150), static_cast<int16_t>(kParentY + 100)}; }

    // Which rows of the control show inverted: 'n' none, 'u' rows 0-6, 'l' rows 8-14. Anything else
    // (a half partly inverted, the divider touched) is a failure.
    char Inverted() const {
        std::vector<uint32_t> now = ControlPixels(control_);
        bool upper = true, lower = true, upperPlain = true, lowerPlain = true;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                size_t i = static_cast<size_t>(y) * 15 + x;
                bool plain = now[i] == painted_[i];
                // The XOR flips the three colour bytes and leaves the top byte alone, so 0xC0C0C0
                // would have to show as 0x3F3F3F. A pixel can never count as both plain and
                // inverse.
                bool inverse = now[i] == (painted_[i] ^ 0xFFFFFFu);
                if (y == 7) {
                    if (!plain) return '?';
                } else if (y < 7) {
                    upper = upper && inverse, upperPlain = upperPlain && plain;
                } else {
                    lower = lower && inverse, lowerPlain = lowerPlain && plain;
                }
            }
        }
        // A flag survives only if all 105 pixels of its half agree. A half that is partly inverted
        // loses both of its flags, and two inverted halves match none of these lines, so both
        // cases end at '?'.
        if (upperPlain && lowerPlain) return 'n';
        if (upper && lowerPlain) return 'u';
        if (lower && upperPlain) return 'l';
        return '?';
    }
    // Checks the shared press state as well as the screen. It reads the pixels of control_, so the
    // window must still exist; tests that destroy it check the variables one by one.
    void ExpectIdle() const {
        EXPECT_EQ(SpinPressButton, 0u);
        EXPECT_EQ(SpinPressedControl, 0);
        EXPECT_EQ(SpinRepeatCallback, nullptr);
        EXPECT_EQ(SpinInvertedHalf, SPIN_NO_HALF);
        EXPECT_NE(GetCapture(), control_);
        EXPECT_EQ(Inverted(), 'n');
    }
    // Fills in the sender from control_ and the default id, so comparing the result with Received
    // checks the time, the code and which control sent it.
    std::vector<Notification> Sent(std::initializer_list<std::pair<uint64_t, WPARAM>> list) const {
        std::vector<Notification> out;
        for (auto [at, code] : list) out.push_back(Notification{at, code, From(control_)});
        return out;
    }

    HWND control_ = 0;
    std::vector<uint32_t> painted_;
};

TEST_F(SpinPress, FifteenRowsAreTwoHalvesAroundTheDividerRow) {
    // Rows 0-6 line up, row 7 does nothing, rows 8-14 line down.
    uint64_t t = kStart;
    // Rows are 100 ms apart, and the release comes 10 ms after the press, long before the first
    // repeat at 200 ms. The run stops at t + 50, before the next row's press is due.
    for (int16_t row = 0; row < 15; ++row, t += 100) {
        Received.clear();
        POINT p = OnControl(control_, 7, row);
        Press(t, p);
        Release(t + 10, p);
        RunUntil(t + 50);
        // Stays empty for row 7: the divider must not even send an end code.
        std::vector<WPARAM> expected;
        if (row < 7) expected = {SB_LINEUP, SB_ENDSCROLL};
        if (row > 7) expected = {SB_LINEDOWN, SB_ENDSCROLL};
        EXPECT_EQ(Codes(), expected) << "row " << row;
    }
}

TEST_F(SpinPress, PressedHalfShowsInvertedAndFollowsThePointer) {
    // The whole path is queued before the clock moves, and each checkpoint below falls between two
    // of its events. At +120, for instance, the move of +100 has been handled and the one of +150
    // has not.
    Press(kStart, Upper());
    Move(kStart + 100, Lower());
    Move(kStart + 150, OnControl(control_, 7, 7));  // the divider row
    Move(kStart + 200, Upper());
    Move(kStart + 250, Outside());
    Move(kStart + 300, Lower());
    Release(kStart + 350, Lower());

    RunUntil(kStart + 50);
    EXPECT_EQ(Inverted(), 'u');
    EXPECT_EQ(SpinInvertedHalf, SPIN_UPPER_HALF);
    RunUntil(kStart + 120);
    EXPECT_EQ(Inverted(), 'l');
    RunUntil(kStart + 170);
    EXPECT_EQ(Inverted(), 'n');
    RunUntil(kStart + 220);
    EXPECT_EQ(Inverted(), 'u');
    RunUntil(kStart + 270);
    EXPECT_EQ(Inverted(), 'n');
    EXPECT_EQ(SpinInvertedHalf, SPIN_NO_HALF);
    RunUntil(kStart + 320);
    EXPECT_EQ(Inverted(), 'l');
    RunUntil(kStart + 400);
    ExpectIdle();
}

TEST_F(SpinPress, HeldLeftPressRepeatsAfter200ThenEvery50) {
    Press(kStart, Upper());
    // The release falls between the tick at +350 and the one due at +400, so exactly four repeats
    // are expected. Running on to +1000 shows that no tick follows the end code.
    Release(kStart + 360, Upper());
    RunUntil(kStart + 1000);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP},
                              {kStart + 200, SB_LINEUP},
                              {kStart + 250, SB_LINEUP},
                              {kStart + 300, SB_LINEUP},
                              {kStart + 350, SB_LINEUP},
                              {kStart + 360, SB_ENDSCROLL}}));
    ExpectIdle();
}

// One pointer path is run with either button; upCode and downCode are what the upper and lower
// half must send for it.
struct SlideCase {
    const char* what;
    B button;
    WPARAM upCode, downCode;
};
// GoogleTest finds this overload through the argument's type and uses it to show the parameter in
// its output.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << (c.button == B::Left ? "left" : "right"); }

class SpinSlide : public SpinPress, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SpinSlide, TicksFollowTheHalfUnderThePointer) {
    const SlideCase& c = GetParam();
    Press(kStart, Upper(), c.button);
    // This comes between the ticks at +200 and +250. The move itself sends nothing; the tick at
    // +250 is the first to carry the lower half's code.
    Move(kStart + 220, Lower());
    // The ticks due at +350 and +400 now find the pointer outside and stay silent, yet the release
    // out there must still send the end code.
    Move(kStart + 320, Outside());
    Release(kStart + 420, Outside(), c.button);
    RunUntil(kStart + 1000);
    // Outside the control the timer goes on ticking but nothing is sent.
    EXPECT_EQ(Received, Sent({{kStart, c.upCode},
                              {kStart + 200, c.upCode},
                              {kStart + 250, c.downCode},
                              {kStart + 300, c.downCode},
                              {kStart + 420, SB_ENDSCROLL}}))
        << c.what;
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Buttons, SpinSlide,
                         ::testing::Values(SlideCase{"left: line codes", B::Left, SB_LINEUP, SB_LINEDOWN},
                                           SlideCase{"right: page codes", B::Right, SB_PAGEUP, SB_PAGEDOWN}));

TEST_F(SpinPress, LowerHalfRepeatsLineDown) {
    Press(kStart, Lower());
    // Only 10 ms after the first repeat, so the tick due at +250 must not come.
    Release(kStart + 210, Lower());
    RunUntil(kStart + 500);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEDOWN}, {kStart + 200, SB_LINEDOWN}, {kStart + 210, SB_ENDSCROLL}}));
}

// jump is the single code expected before the end code when Shift is held.
struct ShiftCase {
    B button;
    bool upper;
    WPARAM jump;
};
void PrintTo(const ShiftCase& c, std::ostream* os) {
    *os << (c.button == B::Left ? "left_" : "right_") << (c.upper ? "upper" : "lower");
}

class SpinShift : public SpinPress, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(SpinShift, JumpsThenEndsAtOnceWithoutRepeat) {
    const ShiftCase& c = GetParam();
    POINT p = c.upper ? Upper() : Lower();
    // Shift goes down as a key event and is also flagged in both button events, so the key state
    // and the button input agree.
    Shift(kStart - 10, true);
    Button(kStart, true, c.button, p, true);
    Button(kStart + 500, false, c.button, p, true);
    Shift(kStart + 510, false);
    // The button is still down here and the repeat time of +200 has passed. Both codes were sent
    // at kStart, while the inversion and the capture last until the release.
    RunUntil(kStart + 300);
    EXPECT_EQ(Received, Sent({{kStart, c.jump}, {kStart, SB_ENDSCROLL}}));
    EXPECT_EQ(Inverted(), c.upper ? 'u' : 'l');
    EXPECT_EQ(GetCapture(), control_);
    RunUntil(kStart + 1000);
    // The release only takes the inversion and the capture away.
    EXPECT_EQ(Received.size(), 2u);
    ExpectIdle();
}

// The right button's jumps use the thumb codes 4 and 5, for which StepSpinValue returns the first
// and second preset.
INSTANTIATE_TEST_SUITE_P(Jumps, SpinShift,
                         ::testing::Values(ShiftCase{B::Left, true, SB_TOP}, ShiftCase{B::Left, false, SB_BOTTOM},
                                           ShiftCase{B::Right, true, SB_THUMBPOSITION},
                                           ShiftCase{B::Right, false, SB_THUMBTRACK}));

TEST_F(SpinPress, OtherButtonDuringAPressDoesNothing) {
    Press(kStart, Upper(), B::Left);
    // Where the pressing button went down: the pointer stays on the upper half.
    Press(kStart + 100, Upper(), B::Right);
    Release(kStart + 150, Upper(), B::Right);
    Release(kStart + 260, Upper(), B::Left);
    RunUntil(kStart + 120);
    // The variable holds the down message of the button that began the press, so the right
    // button's press at +100 must not replace it.
    EXPECT_EQ(SpinPressButton, WM_LBUTTONDOWN);
    RunUntil(kStart + 600);
    // The first repeat stays at +200. Had the second button restarted the wait, it would have come
    // at +300.
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP},
                              {kStart + 200, SB_LINEUP},
                              {kStart + 250, SB_LINEUP},
                              {kStart + 260, SB_ENDSCROLL}}));
    ExpectIdle();
}

TEST_F(SpinPress, RightPressEndsOnlyWithTheRightRelease) {
    Press(kStart, Lower(), B::Right);
    Press(kStart + 100, Lower(), B::Left);
    // The press belongs to the right button, so this release must neither end it nor hold up the
    // repeat at +200.
    Release(kStart + 150, Lower(), B::Left);
    Release(kStart + 210, Lower(), B::Right);
    RunUntil(kStart + 600);
    EXPECT_EQ(Received, Sent({{kStart, SB_PAGEDOWN}, {kStart + 200, SB_PAGEDOWN}, {kStart + 210, SB_ENDSCROLL}}));
    ExpectIdle();
}

TEST_F(SpinPress, ReleaseWithoutPressIsIgnored) {
    Release(kStart, Upper());
    RunUntil(kStart + 100);
    EXPECT_TRUE(Received.empty());
    ExpectIdle();
}

TEST_F(SpinPress, PressOnTheDividerRowIsNoPress) {
    POINT divider = OnControl(control_, 7, 7);
    Press(kStart, divider);
    // Moving onto a half with the button held down must not turn the missed press into a real one.
    Move(kStart + 50, Upper());
    RunUntil(kStart + 100);
    EXPECT_TRUE(Received.empty());
    ExpectIdle();
    Release(kStart + 300, Upper());
    // The control is free for the next press.
    Press(kStart + 400, Upper());
    Release(kStart + 410, Upper());
    RunUntil(kStart + 800);
    EXPECT_EQ(Received, Sent({{kStart + 400, SB_LINEUP}, {kStart + 410, SB_ENDSCROLL}}));
}

TEST_F(SpinPress, QuickSecondClickIsASecondPress) {
    Press(kStart, Upper());
    Release(kStart + 10, Upper());
    Press(kStart + 40, Upper());
    Release(kStart + 50, Upper());
    // Runs past +200 and +240, when the first repeat of either press would have been due.
    RunUntil(kStart + 400);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP},
                              {kStart + 10, SB_ENDSCROLL},
                              {kStart + 40, SB_LINEUP},
                              {kStart + 50, SB_ENDSCROLL}}));
}

TEST_F(SpinPress, DoubleClickMessageIsAPress) {
    Move(kStart, Lower());
    RunUntil(kStart + 100);
    // Posted directly, so the test does not depend on how two clicks are paired. The clock stands
    // at +100, which is why the first code below carries that time, and the pointer already rests
    // on the lower half.
    PostMessage(control_, WM_RBUTTONDBLCLK, 0, MAKELPARAM(7, kLowerRow));
    Release(kStart + 150, Lower(), B::Right);
    RunUntil(kStart + 400);
    EXPECT_EQ(Received, Sent({{kStart + 100, SB_PAGEDOWN}, {kStart + 150, SB_ENDSCROLL}}));
    ExpectIdle();
}

TEST_F(SpinPress, CancelModeEndsThePressLikeARelease) {
    Press(kStart, Upper());
    // Stays queued until long after the cancel; when it arrives it must not send a second end
    // code.
    Release(kStart + 650, Upper());
    RunUntil(kStart + 220);
    ASSERT_EQ(Inverted(), 'u');
    // SendMessage returns only after the control has handled the message, so the idle state can be
    // checked without running the loop and the end code is stamped +220.
    SendMessage(control_, WM_CANCELMODE, 0, 0);
    ExpectIdle();
    RunUntil(kStart + 700);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP}, {kStart + 200, SB_LINEUP}, {kStart + 220, SB_ENDSCROLL}}));
    // The press is over: a new one starts as usual.
    Received.clear();
    Press(kStart + 800, Lower());
    Release(kStart + 810, Lower());
    RunUntil(kStart + 900);
    EXPECT_EQ(Received, Sent({{kStart + 800, SB_LINEDOWN}, {kStart + 810, SB_ENDSCROLL}}));
}

TEST_F(SpinPress, CaptureTakenAwayEndsTheRepeatingPress) {
    Press(kStart, Upper());
    RunUntil(kStart + 100);
    // The button is still down and no release is queued, so losing the capture is the only thing
    // that can end this press.
    SetCapture(parent_);
    RunUntil(kStart + 600);
    // Ended when the capture went, or at the next tick at the latest.
    ASSERT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_GE(Received[1].at, kStart + 100);
    EXPECT_LE(Received[1].at, kStart + 200);
    ReleaseCapture();
    ExpectIdle();
}

TEST_F(SpinPress, CaptureTakenAwayFromAJumpFreesTheNextPress) {
    Shift(kStart - 10, true);
    Button(kStart, true, B::Left, Upper(), true);
    Shift(kStart + 10, false);
    RunUntil(kStart + 100);
    // A jump does not repeat, so no later tick can notice that the capture has gone. Its end code
    // was already sent at kStart and must not be sent again.
    SetCapture(parent_);
    ReleaseCapture();
    // The release goes elsewhere; the control must still take the next press.
    Release(kStart + 200, Outside());
    Press(kStart + 300, Lower());
    Release(kStart + 310, Lower());
    RunUntil(kStart + 600);
    EXPECT_EQ(Received, Sent({{kStart, SB_TOP},
                              {kStart, SB_ENDSCROLL},
                              {kStart + 300, SB_LINEDOWN},
                              {kStart + 310, SB_ENDSCROLL}}));
    ExpectIdle();
}

TEST_F(SpinPress, DestroyedDuringAPressLeavesNothingBehind) {
    // Stands 40 pixels to the right, so the two controls do not overlap. Its press at the end
    // shows that the shared press state was freed.
    HWND other = MakeControl(15, 15, 43, kControlX + 40, kControlY);
    Press(kStart, Upper());
    RunUntil(kStart + 220);
    DestroyWindow(control_);
    // ExpectIdle cannot be used here because it reads the pixels of a window that no longer
    // exists.
    EXPECT_EQ(SpinPressButton, 0u);
    EXPECT_EQ(SpinPressedControl, 0);
    EXPECT_EQ(SpinRepeatCallback, nullptr);
    EXPECT_EQ(SpinInvertedHalf, SPIN_NO_HALF);
    EXPECT_EQ(GetCapture(), 0);
    RunUntil(kStart + 700);
    // No end code to a parent that may be going too, and no tick from the dead control.
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP}, {kStart + 200, SB_LINEUP}}));

    Received.clear();
    POINT p = OnControl(other, 7, kUpperRow);
    Press(kStart + 800, p);
    Release(kStart + 810, p);
    RunUntil(kStart + 900);
    EXPECT_EQ(Received, (std::vector<Notification>{{kStart + 800, SB_LINEUP, SpinArrowTest::From(other, 43)},
                                                   {kStart + 810, SB_ENDSCROLL, SpinArrowTest::From(other, 43)}}));
}

TEST_F(SpinPress, ParentDestroyingTheControlInItsHandlerStopsEverything) {
    // The high word of lParam is the control's handle. ParentProc calls this while the control is
    // still sending its first code, so the window is gone before the control's own press handling
    // continues.
    spin_test::OnNotification = [](HWND, WPARAM, LPARAM lParam) { DestroyWindow(static_cast<HWND>(HIWORD(lParam))); };
    Press(kStart, Upper());
    Release(kStart + 300, Upper());
    RunUntil(kStart + 600);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP}}));
    EXPECT_EQ(SpinPressButton, 0u);
    EXPECT_EQ(SpinRepeatCallback, nullptr);
}

TEST_F(SpinPress, WithoutACallbackInstanceThePressStillEnds) {
    // Only the repeats are lost: a press held for 400 ms would otherwise send more codes at +200,
    // +250, +300 and +350.
    win::port::SetProcInstancesAvailable(false);
    Press(kStart, Upper());
    Release(kStart + 400, Upper());
    RunUntil(kStart + 600);
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP}, {kStart + 400, SB_ENDSCROLL}}));
    ExpectIdle();
}

TEST_F(SpinPress, OnlyOneControlIsPressedAtATime) {
    HWND other = MakeControl(15, 15, 43, kControlX + 40, kControlY);
    Press(kStart, Upper());
    RunUntil(kStart + 50);
    // Not through the pointer (the capture keeps it on the first control): sent directly.
    SendMessage(other, WM_LBUTTONDOWN, 0, MAKELPARAM(7, kUpperRow));
    EXPECT_EQ(SpinPressedControl, control_);
    Release(kStart + 100, Upper());
    RunUntil(kStart + 300);
    // Sent fills in the first control as sender, so a code from the second one would fail the
    // comparison.
    EXPECT_EQ(Received, Sent({{kStart, SB_LINEUP}, {kStart + 100, SB_ENDSCROLL}}));
}

}  // namespace
