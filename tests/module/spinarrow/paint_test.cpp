// The control's class and its painting on a 15 x 15 grid.
#include "tests/module/spinarrow/spin_fixture.h"

namespace {

using spin_test::SpinArrowTest;

// A system colour (0x00BBGGRR) as a screen pixel (0x00RRGGBB).
uint32_t ScreenColour(int16_t index) {
    COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
}

TEST_F(SpinArrowTest, ClassIsNamedCpArrow) {
    HWND control = MakeControl();
    char name[16] = {};
    GetClassName(control, name, sizeof name);
    EXPECT_STREQ(name, "cpArrow");
    EXPECT_EQ(GetWindowWord(control, GWW_ID), kControlId);
}

TEST_F(SpinArrowTest, SecondRegistrationFails) {
    EXPECT_EQ(RegisterSpinArrowClass(ModuleInstance), 0);
}

TEST_F(SpinArrowTest, PaintsFaceDividerAndArrows) {
    HWND control = MakeControl();
    const uint32_t face = ScreenColour(COLOR_BTNFACE);
    const uint32_t text = ScreenColour(COLOR_BTNTEXT);
    ASSERT_NE(face, text);
    auto at = [&](int16_t x, int16_t y) { return Pixel(OnControl(control, x, y)); };

    // Corners and the sides of the arrows show the button face.
    for (POINT p : {POINT{0, 0}, POINT{14, 0}, POINT{0, 14}, POINT{14, 14}, POINT{1, 3}, POINT{13, 11}})
        EXPECT_EQ(at(p.x, p.y), face) << p.x << "," << p.y;
    // The divider runs across row 7, in the default black pen.
    for (int16_t x = 0; x < 15; ++x) EXPECT_EQ(at(x, 7), 0x000000u) << "divider column " << x;
    // Inside each triangle: the arrows' colour.
    EXPECT_EQ(at(7, 3), text);
    EXPECT_EQ(at(7, 4), text);
    EXPECT_EQ(at(7, 10), text);
    EXPECT_EQ(at(7, 11), text);
    // Between the arrows and the divider: face again.
    EXPECT_EQ(at(7, 6), face);
    EXPECT_EQ(at(7, 8), face);
}

}  // namespace
