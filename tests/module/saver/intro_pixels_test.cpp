// Each family of intro kinds on a small picture: the pixels each rule is about.
#include <algorithm>

#include "saver_fixture.h"

namespace {

using saver_test::DrawsAfterSeed;
using saver_test::kBlack;
using saver_test::Pattern;
using saver_test::SaverTest;

constexpr int kW = 160, kH = 128;

class IntroPixelsTest : public SaverTest {
protected:
    void StartKind(const char* kind, int w = kW, int h = kH, const saver_test::PictureFn& picture = Pattern) {
        StartPlatform(w, h, picture);
        SetIntroType(kind);
        CreateSaver();
    }
    // How far a pixel lies from the nearest edge.
    int Inset(int x, int y) const { return std::min({x, y, width_ - 1 - x, height_ - 1 - y}); }
    // Every pixel is black where `black` says so and the original picture elsewhere.
    void ExpectBlackWhere(const std::function<bool(int, int)>& black) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                ASSERT_EQ(At(x, y), black(x, y) ? kBlack : Pattern(x, y)) << x << "," << y;
    }
};

TEST_F(IntroPixelsTest, SingleRingsGoInOnePixelATick) {
    StartKind("0");
    Ticks(5);
    ExpectBlackWhere([&](int x, int y) { return Inset(x, y) < 5; });
    Ticks(64 - 5);  // ceil(min(160, 128) / 2) drawing ticks in all
    EXPECT_EQ(IntroRunning, 1);
    EXPECT_TRUE(AllBlack());
}

TEST_F(IntroPixelsTest, RingSetsDrawOneRingInEveryGroupOf32) {
    StartKind("1");
    Ticks(3);
    ExpectBlackWhere([&](int x, int y) { return Inset(x, y) % 32 < 3; });
    Ticks(29);
    EXPECT_EQ(IntroRunning, 1);
    EXPECT_TRUE(AllBlack());
}

TEST_F(IntroPixelsTest, BlackSquareLandsWhereTheDrawsSay) {
    StartKind("2");
    const std::vector<int16_t> r = DrawsAfterSeed(kSeed, 6);
    const int s = r[0] % 65 + 64, x = r[1] % (kW - s + 1), y = r[2] % (kH - s + 1);
    Tick();
    ExpectBlackWhere([&](int px, int py) { return px >= x && px < x + s && py >= y && py < y + s; });
    const int s2 = r[3] % 65 + 64, x2 = r[4] % (kW - s2 + 1), y2 = r[5] % (kH - s2 + 1);
    Tick();
    ExpectBlackWhere([&](int px, int py) {
        return (px >= x && px < x + s && py >= y && py < y + s) ||
               (px >= x2 && px < x2 + s2 && py >= y2 && py < y2 + s2);
    });
}

struct SlideCase {
    const char* kind;
    int ticks;
    // Black after `ticks` ticks, and where the picture at (x, y) came from otherwise.
    std::function<bool(int, int, int)> black;
    std::function<uint32_t(int, int, int)> moved;
};

TEST_F(IntroPixelsTest, SlidesMoveThePictureAndBlackFollows) {
    const SlideCase cases[] = {
        {"3", 7, [](int, int y, int k) { return y < 4 * k; }, [](int x, int y, int k) { return Pattern(x, y - 4 * k); }},
        {"4", 7, [](int, int y, int k) { return y >= kH - 4 * k; },
         [](int x, int y, int k) { return Pattern(x, y + 4 * k); }},
        {"5", 5, [](int x, int, int k) { return x < 8 * k; }, [](int x, int y, int k) { return Pattern(x - 8 * k, y); }},
        {"6", 5, [](int x, int, int k) { return x >= kW - 8 * k; },
         [](int x, int y, int k) { return Pattern(x + 8 * k, y); }},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.kind);
        StartKind(c.kind);
        Ticks(c.ticks);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(At(x, y), c.black(x, y, c.ticks) ? kBlack : c.moved(x, y, c.ticks)) << x << "," << y;
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
    }
}

// Sides that are no multiple of the step: the last frame's copy has a negative size and must
// change nothing, and its black rectangle covers what is left.
TEST_F(IntroPixelsTest, SlidesEndBlackOnUnevenSides) {
    struct Case {
        const char* kind;
        int drawingTicks;
    };
    for (const Case c : {Case{"3", 33}, Case{"4", 33}, Case{"5", 17}, Case{"6", 17}}) {
        SCOPED_TRACE(c.kind);
        StartKind(c.kind, 132, 130);
        Ticks(c.drawingTicks - 1);
        EXPECT_FALSE(AllBlack());
        Tick();
        EXPECT_EQ(IntroRunning, 1);
        EXPECT_TRUE(AllBlack());
        Tick();
        EXPECT_EQ(IntroRunning, 0);
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
    }
}

// One random square of the screen combined onto another with the kind's operation; the source is
// read before anything is written, also where the two overlap.
TEST_F(IntroPixelsTest, ScatterCombinesOneSquareWithItsOperation) {
    struct Case {
        const char* kind;
        uint32_t (*op)(uint32_t src, uint32_t dst);
    };
    const Case cases[] = {
        {"7", [](uint32_t s, uint32_t) { return s; }},
        {"8", [](uint32_t s, uint32_t d) { return s & d; }},
        {"9", [](uint32_t s, uint32_t d) { return s ^ d; }},
        {"10", [](uint32_t s, uint32_t) { return s; }},  // AND with the default white brush
    };
    const std::vector<int16_t> r = DrawsAfterSeed(kSeed, 5);
    const int s = r[0] % 65 + 64;
    const int sx = r[1] % (kW - s + 1), sy = r[2] % (kH - s + 1);
    const int dx = r[3] % (kW - s + 1), dy = r[4] % (kH - s + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        StartKind(c.kind);
        Tick();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= dx && x < dx + s && y >= dy && y < dy + s;
                const uint32_t want = inside ? c.op(Pattern(x - dx + sx, y - dy + sy), Pattern(x, y)) : Pattern(x, y);
                ASSERT_EQ(At(x, y), want) << x << "," << y;
            }
        DestroyWindow(SaverWindow);
        win::port::Stop();
        ResetModuleState();
    }
}

// Four plain quarters: the shrunk picture keeps each quarter's colour in its corner.
TEST_F(IntroPixelsTest, ZoomShrinksInsideABlackBorder) {
    constexpr int w = 256, h = 192;
    auto quarters = [](int x, int y) -> uint32_t {
        return x < w / 2 ? (y < h / 2 ? 0xFF0000u : 0x00FF00u) : (y < h / 2 ? 0x0000FFu : 0xFFFF00u);
    };
    StartKind("11", w, h, quarters);
    Tick();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Inset(x, y) < 32) {
                ASSERT_EQ(At(x, y), kBlack) << x << "," << y;
            }
    EXPECT_EQ(At(40, 40), 0xFF0000u);
    EXPECT_EQ(At(40, h - 40), 0x00FF00u);
    EXPECT_EQ(At(w - 40, 40), 0x0000FFu);
    EXPECT_EQ(At(w - 40, h - 40), 0xFFFF00u);
}

// The shrunk picture fills R - L - 2n - 1 columns and B - T - 2n - 1 rows: the column and the row
// just inside the border keep their pixels until the next frame's border covers them.
TEST_F(IntroPixelsTest, ZoomLeavesTheLastInnerColumnAndRowAlone) {
    StartKind("11");
    Tick();
    for (int y = 32; y <= kH - 33; ++y) EXPECT_EQ(At(kW - 33, y), Pattern(kW - 33, y)) << y;
    for (int x = 32; x <= kW - 33; ++x) EXPECT_EQ(At(x, kH - 33), Pattern(x, kH - 33)) << x;
    EXPECT_NE(At(kW - 34, kH - 34), Pattern(kW - 34, kH - 34));
    Tick();
    EXPECT_EQ(IntroRunning, 0);  // 160 x 128 has room for one frame only
}

TEST_F(IntroPixelsTest, DripDropsARangeOfColumns) {
    StartKind("12");
    const std::vector<int16_t> r = DrawsAfterSeed(kSeed, 3);
    const int d = r[0] % 8 + 1, a = r[1] % (kW + 1), b = r[2] % (kW + 1);
    const int left = std::min(a, b), right = std::max(a, b);
    Tick();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t want = Pattern(x, y);
            if (x >= left && x < right) want = y < d ? kBlack : Pattern(x, y - d);
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
}

}  // namespace
