// The scanning band: its first step, its turns with the strips they leave, one speed for the run,
// and the snapshot's extra column and row that never reach the screen.
#include <cstdlib>

#include "saver_fixture.h"

namespace {

using saver_test::DrawsAfterSeed;
using saver_test::kBlack;
using saver_test::Pattern;
using saver_test::SaverTest;

constexpr uint32_t kWhite = 0xFFFFFF;

class BandTest : public SaverTest {
protected:
    void SetUp() override {
        StartPlatform(640, 480);
        SetIntroType("-3");  // no intro: the band runs from the first tick
        CreateSaver();
    }
    static uint32_t White(int, int) { return kWhite; }
    static uint32_t Black(int, int) { return kBlack; }
};

TEST_F(BandTest, FirstStepShowsTheSnapshotAtItsOwnRows) {
    const int s = DrawsAfterSeed(kSeed, 1)[0] % 8 + 1;
    Fill(kWhite);
    Tick();
    EXPECT_EQ(BandStep, s);
    EXPECT_EQ(BandTop, s);
    EXPECT_TRUE(RowsAre(0, s, Black));
    EXPECT_TRUE(RowsAre(s, s + 32, Pattern));
    EXPECT_TRUE(RowsAre(s + 32, 480, White));
}

TEST_F(BandTest, TurnsAtTheBottom) {
    Tick();
    BandStep = 5;
    BandTop = 445;
    Fill(kWhite);
    Tick();
    EXPECT_EQ(BandTop, 448);
    EXPECT_EQ(BandStep, -5);
    EXPECT_TRUE(RowsAre(0, 448, White));  // no strip on the turning step
    EXPECT_TRUE(RowsAre(448, 480, Pattern));
    Fill(kWhite);
    Tick();
    EXPECT_EQ(BandTop, 443);
    EXPECT_TRUE(RowsAre(0, 443, White));
    EXPECT_TRUE(RowsAre(443, 475, Pattern));
    EXPECT_TRUE(RowsAre(475, 480, Black));
}

TEST_F(BandTest, TurnsAtTheTop) {
    Tick();
    BandStep = -5;
    BandTop = 3;
    Fill(kWhite);
    Tick();
    EXPECT_EQ(BandTop, 0);
    EXPECT_EQ(BandStep, 5);
    EXPECT_TRUE(RowsAre(0, 32, Pattern));
    EXPECT_TRUE(RowsAre(32, 480, White));
    Fill(kWhite);
    Tick();
    EXPECT_EQ(BandTop, 5);
    EXPECT_TRUE(RowsAre(0, 5, Black));
    EXPECT_TRUE(RowsAre(5, 37, Pattern));
    EXPECT_TRUE(RowsAre(37, 480, White));
}

// Over several passes the speed stays, the band stays on the screen, and behind it everything is
// black: the band is the only part of the desktop left.
TEST_F(BandTest, KeepsItsSpeedAndLeavesOnlyItselfVisible) {
    Tick();
    const int16_t speed = BandStep;
    int turns = 0;
    for (int i = 0; i < 1000; ++i) {  // two turns even at 1 row a tick
        const int16_t before = BandStep;
        Tick();
        turns += before != BandStep;
        ASSERT_EQ(std::abs(BandStep), speed);
        ASSERT_GE(BandTop, 0);
        ASSERT_LE(BandTop, 480 - 32);
    }
    EXPECT_GE(turns, 2);
    EXPECT_TRUE(RowsAre(0, BandTop, Black));
    EXPECT_TRUE(RowsAre(BandTop, BandTop + 32, Pattern));
    EXPECT_TRUE(RowsAre(BandTop + 32, 480, Black));
}

// The snapshot is one column and one row larger than the screen; mark those and run the band
// over the whole screen: the mark never appears.
TEST_F(BandTest, SnapshotsExtraColumnAndRowNeverShow) {
    constexpr uint32_t kMark = 0xFF00FF;  // the pattern's blue never reaches 0xFF
    HDC screen = GetDC(SaverWindow);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, DesktopSnapshot);
    ASSERT_NE(old, 0);
    for (int16_t y = 0; y <= 480; ++y) SetPixel(memory, 640, y, saver_test::AsColorRef(kMark));
    for (int16_t x = 0; x <= 640; ++x) SetPixel(memory, x, 480, saver_test::AsColorRef(kMark));
    EXPECT_EQ(GetPixel(memory, 640, 17), saver_test::AsColorRef(kMark));
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(SaverWindow, screen);

    bool sawBottom = false;
    for (int i = 0; i < 1000; ++i) {
        Tick();
        sawBottom |= BandTop == 448;
        for (int y = BandTop; y < BandTop + 32; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_NE(At(x, y), kMark) << x << "," << y;
    }
    EXPECT_TRUE(sawBottom);
    EXPECT_TRUE(RowsAre(BandTop, BandTop + 32, Pattern));
}

}  // namespace
