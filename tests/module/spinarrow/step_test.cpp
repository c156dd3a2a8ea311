// StepSpinValue and MakeSpinArrowWidthOdd.
#include "tests/module/spinarrow/spin_fixture.h"

namespace {

using spin_test::SpinArrowTest;

// The range most step tests start from: limits 0 and 100, steps of 1 and 10. The down steps are
// negative because StepSpinValue adds a step whatever its direction.
SpinRange Range() {
    SpinRange r;
    r.lineUpStep = 1;
    r.lineDownStep = -1;
    r.pageUpStep = 10;
    r.pageDownStep = -10;
    r.maximum = 100;
    r.minimum = 0;
    r.firstPreset = 25;
    r.secondPreset = 75;
    r.status = 0x55;  // every call must overwrite it
    return r;
}

// code is the raw number passed in, so the table can also hold values that no scroll code uses.
struct StepCase {
    const char* what;
    WORD code;
    int16_t value;
    int16_t expected;
    BYTE status;
};
// Names the case in test listings by its code and value, e.g. "code2_value95".
void PrintTo(const StepCase& c, std::ostream* os) { *os << "code" << c.code << "_value" << c.value; }

// Built on the plain GoogleTest base and not on SpinArrowTest, since StepSpinValue works on
// numbers alone and needs no window or running platform.
class StepSpinValueTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepSpinValueTable, GivesValueAndStatus) {
    const StepCase& c = GetParam();
    // A new range for each case, because the call writes its status into it.
    SpinRange r = Range();
    EXPECT_EQ(StepSpinValue(c.code, c.value, r), c.expected) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
}

// The status tells whether the value had to be clamped, not whether it equals a limit: 99 + 1 =
// 100 is SPIN_WITHIN, while 95 + 10 = 105 is cut to 100 and gives SPIN_AT_MAXIMUM. The limits also
// apply when the code changes nothing, so the unknown code 0xFFFF still lifts -20 to 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, StepSpinValueTable,
    ::testing::Values(StepCase{"page up past the maximum is clamped", 2, 95, 100, SPIN_AT_MAXIMUM},
                      StepCase{"bottom sets the minimum", 7, 95, 0, SPIN_WITHIN},
                      StepCase{"an unknown code leaves the value", 9, 50, 50, SPIN_WITHIN},
                      StepCase{"line up adds its step", 0, 50, 51, SPIN_WITHIN},
                      StepCase{"line down adds its negative step", 1, 50, 49, SPIN_WITHIN},
                      StepCase{"page down adds its step", 3, 50, 40, SPIN_WITHIN},
                      StepCase{"page down below the minimum is clamped", 3, 5, 0, SPIN_AT_MINIMUM},
                      StepCase{"line up reaching the maximum exactly", 0, 99, 100, SPIN_WITHIN},
                      StepCase{"first preset", 4, 50, 25, SPIN_WITHIN},
                      StepCase{"second preset", 5, 50, 75, SPIN_WITHIN},
                      StepCase{"top sets the maximum", 6, 3, 100, SPIN_WITHIN},
                      StepCase{"end scroll leaves the value", 8, 42, 42, SPIN_WITHIN},
                      StepCase{"end scroll clamps a value outside the limits", 8, 300, 100, SPIN_AT_MAXIMUM},
                      StepCase{"a negative code is an unknown code", 0xFFFF, -20, 0, SPIN_AT_MINIMUM},
                      StepCase{"a code with high bits is an unknown code", 0x0100, 60, 60, SPIN_WITHIN}));

TEST(StepSpinValue, PresetsOutsideTheLimitsAreClamped) {
    SpinRange r = Range();
    // A preset replaces the current value and then meets the same limits as a sum: 200 comes back
    // as 100, and -5 as 0.
    r.firstPreset = 200;
    r.secondPreset = -5;
    EXPECT_EQ(StepSpinValue(4, 50, r), 100);
    EXPECT_EQ(r.status, SPIN_AT_MAXIMUM);
    EXPECT_EQ(StepSpinValue(5, 50, r), 0);
    EXPECT_EQ(r.status, SPIN_AT_MINIMUM);
}

TEST(StepSpinValue, CrossedLimitsFavourTheMaximum) {
    SpinRange r = Range();
    r.maximum = 10;
    // With the limits crossed no value can satisfy both, so the results show which one is applied.
    // Only one is: 15 becomes 10 and is not raised to 20 afterwards.
    r.minimum = 20;
    // 50 is above the maximum and not below the minimum; 15 is above the maximum and below the
    // minimum: the upper limit is tested first in both.
    EXPECT_EQ(StepSpinValue(8, 50, r), 10);
    EXPECT_EQ(r.status, SPIN_AT_MAXIMUM);
    EXPECT_EQ(StepSpinValue(8, 15, r), 10);
    EXPECT_EQ(r.status, SPIN_AT_MAXIMUM);
    // Below both: the maximum does not apply, the minimum does.
    EXPECT_EQ(StepSpinValue(8, 5, r), 20);
    // The result 20 lies above the maximum of 10; a value raised to the minimum is not tested
    // against the maximum again.
    EXPECT_EQ(r.status, SPIN_AT_MINIMUM);
}

TEST(StepSpinValue, SumsWrapInSixteenBits) {
    SpinRange r = Range();
    r.maximum = 32767;
    // A sum kept in a wider type would be 32768, above the maximum, and would give 32767 with
    // SPIN_AT_MAXIMUM. The result of -100 therefore proves the wrap.
    r.minimum = -100;
    r.lineUpStep = 1;
    // 32767 + 1 wraps to -32768, which lies below the minimum.
    EXPECT_EQ(StepSpinValue(0, 32767, r), -100);
    EXPECT_EQ(r.status, SPIN_AT_MINIMUM);
}

TEST(StepSpinValue, ChangesOnlyTheStatus) {
    SpinRange r = Range();
    const SpinRange before = r;
    // 95 + 10 passes the maximum, so this call clamps and writes the status. The status is left
    // out of the comparisons below because it is meant to change.
    StepSpinValue(2, 95, r);
    EXPECT_EQ(r.lineUpStep, before.lineUpStep);
    EXPECT_EQ(r.lineDownStep, before.lineDownStep);
    EXPECT_EQ(r.pageUpStep, before.pageUpStep);
    EXPECT_EQ(r.pageDownStep, before.pageDownStep);
    EXPECT_EQ(r.maximum, before.maximum);
    EXPECT_EQ(r.minimum, before.minimum);
    EXPECT_EQ(r.firstPreset, before.firstPreset);
    EXPECT_EQ(r.secondPreset, before.secondPreset);
}

// The control's rectangle in its parent's client coordinates.
RECT InParent(HWND control) {
    // GetWindowRect answers in screen coordinates, while a child is placed in those of its
    // parent's client area. Converting both corners takes the same offset from each, so the size
    // is kept: a left edge at 120 on the screen becomes 20.
    RECT r;
    GetWindowRect(control, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(GetParent(control), &tl);
    ScreenToClient(GetParent(control), &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

TEST_F(SpinArrowTest, EvenWidthIsWidenedByOnePixelInPlace) {
    HWND control = MakeControl(16, 15);
    // 0 means that the width was even and has been changed, 1 that it was already odd.
    EXPECT_EQ(MakeSpinArrowWidthOdd(control), 0);
    RECT r = InParent(control);
    // The position is checked in parent coordinates. Had the control been moved using its screen
    // position, it would now lie at (120, 110) and not at (20, 30).
    EXPECT_EQ(r.left, kControlX);
    EXPECT_EQ(r.top, kControlY);
    EXPECT_EQ(r.right - r.left, 17);
    EXPECT_EQ(r.bottom - r.top, 15);
    // Now odd: a second call leaves it.
    EXPECT_EQ(MakeSpinArrowWidthOdd(control), 1);
    EXPECT_EQ(InParent(control).right - InParent(control).left, 17);
}

TEST_F(SpinArrowTest, OddWidthIsLeftAlone) {
    // Height and width differ, so a call that mixed them up would show in the sizes below.
    HWND control = MakeControl(15, 21);
    EXPECT_EQ(MakeSpinArrowWidthOdd(control), 1);
    RECT r = InParent(control);
    EXPECT_EQ(r.left, kControlX);
    EXPECT_EQ(r.top, kControlY);
    EXPECT_EQ(r.right - r.left, 15);
    EXPECT_EQ(r.bottom - r.top, 21);
}

}  // namespace
