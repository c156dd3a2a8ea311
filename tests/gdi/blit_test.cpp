// BitBlt: each raster operation, copies within one screen in every direction, clipping.
#include <functional>

#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// Each test draws with BitBlt or another drawing call on the fixture's small in-memory screen and
// compares pixels with values worked out by hand. The usual path is: fill the screen with Pattern,
// copy pixels_ into before, draw, then walk the screen and predict each pixel from before and from
// Source. The copy has to be taken between filling and drawing, since drawing changes pixels_ in
// place. BlitTest supplies a source bitmap whose pixels are known by formula; the parameterised
// suites repeat one check over a table of raster operations or of shifts.
constexpr COLORREF kBrush = RGB(0x0F, 0xF0, 0x55);  // 0x0FF055 on screen

class BlitTest : public GdiTest {
protected:
    // A memory context holding a w x h bitmap whose pixel (x, y) is Source(x, y).
    HDC SourceDC(int w, int h) {
        // The bitmap must be selected before the SetPixel loop, because drawing on a memory
        // context lands in the bitmap it holds. Neither handle is deleted here; the fixture calls
        // ResetAll after each test.
        HDC memory = CreateCompatibleDC(0);
        HBITMAP bitmap = CreateCompatibleBitmap(memory, static_cast<int16_t>(w), static_cast<int16_t>(h));
        SelectObject(memory, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y), ToRef(Source(x, y)));
        return memory;
    }
    // Column goes into the green byte and row into the low byte, so a copy that is off by one in
    // either direction shows. Source(0, 0) is 0x9A300F, Source(1, 0) is 0x9A310F and Source(0, 1)
    // is 0x9A3020.
    static uint32_t Source(int x, int y) { return static_cast<uint32_t>(0x9A0000 + (x << 8) + y * 17 + 0x300F); }
};

struct RopCase {
    const char* name;
    DWORD rop;
    // Takes the destination, source and brush pixels as 0x00RRGGBB and returns the expected screen
    // pixel in the same form, so a formula that inverts has to mask the top byte off again.
    std::function<uint32_t(uint32_t d, uint32_t s, uint32_t p)> expect;
};

// GoogleTest finds this overload by argument type and prints the case by name in failure messages,
// rather than as raw bytes.
void PrintTo(const RopCase& c, std::ostream* os) { *os << c.name; }
class RopTest : public BlitTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(RopTest, CombinesEveryPixelAsItsFormulaSays) {
    const RopCase& c = GetParam();
    HDC dc = ScreenDC();
    HBRUSH brush = CreateSolidBrush(kBrush);
    SelectObject(dc, brush);
    HDC src = SourceDC(8, 6);
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    // The 8 x 6 block lands on columns 10..17 and rows 5..10. It is away from the screen's edges,
    // so writes on any side of it would be noticed.
    ASSERT_TRUE(BitBlt(dc, 10, 5, 8, 6, src, 0, 0, c.rop));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t d = before[static_cast<size_t>(y * kW + x)];
            const bool inside = x >= 10 && x < 18 && y >= 5 && y < 11;
            // Inside the block the formula decides, with source coordinates counted from the
            // block's corner: screen (12, 6) takes Source(2, 1). Outside it the old pixel must
            // remain.
            EXPECT_EQ(At(x, y), inside ? c.expect(d, Source(x - 10, y - 5), 0x0FF055) : d) << c.name << " at " << x << "," << y;
        }
}

// Each lambda restates its operation in plain bit arithmetic, independent of the drawing code. The
// last argument builds test names from the name field, so names must be unique and hold only
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Operations, RopTest,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
                      RopCase{"SRCAND", SRCAND, [](uint32_t d, uint32_t s, uint32_t) { return d & s; }},
                      RopCase{"SRCINVERT", SRCINVERT, [](uint32_t d, uint32_t s, uint32_t) { return d ^ s; }},
                      RopCase{"SRCPAINT", SRCPAINT, [](uint32_t d, uint32_t s, uint32_t) { return d | s; }},
                      RopCase{"MERGECOPY", MERGECOPY, [](uint32_t, uint32_t s, uint32_t p) { return s & p; }},
                      RopCase{"PATCOPY", PATCOPY, [](uint32_t, uint32_t, uint32_t p) { return p; }},
                      RopCase{"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
                      RopCase{"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
                      RopCase{"DSTINVERT", DSTINVERT, [](uint32_t d, uint32_t, uint32_t) { return d ^ 0xFFFFFFu; }},
                      // NOTSRCCOPY, an operation without a fast path of its own.
                      RopCase{"NOTSRCCOPY", 0x00330008, [](uint32_t, uint32_t s, uint32_t) { return ~s & 0xFFFFFFu; }}),
    [](const ::testing::TestParamInfo<RopCase>& info) { return std::string(info.param.name); });

// MERGECOPY is source AND brush. With no brush selected the context still has its white one, and s
// & 0xFFFFFF is s.
TEST_F(BlitTest, MergeCopyWithTheDefaultWhiteBrushIsACopy) {
    HDC dc = ScreenDC();
    HDC src = SourceDC(4, 4);
    BitBlt(dc, 0, 0, 4, 4, src, 0, 0, MERGECOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, y), Source(x, y));
}

// How far the destination lies from the source rectangle; negative values mean left or up.
struct Shift {
    int dx, dy;
};
void PrintTo(const Shift& s, std::ostream* os) { *os << "by " << s.dx << "," << s.dy; }
class OverlapTest : public GdiTest, public ::testing::WithParamInterface<Shift> {};

// The result equals a copy of the source taken before any pixel is written.
TEST_P(OverlapTest, SelfCopyOnOneScreenActsOnTheOriginalPixels) {
    const Shift s = GetParam();
    for (DWORD rop : {SRCCOPY, SRCAND, SRCINVERT}) {
        // The previous operation has altered the screen, so the pattern is laid down afresh before
        // each one.
        Pattern();
        const std::vector<uint32_t> before = pixels_;
        HDC dc = ScreenDC();
        // The source covers columns 8..27 and rows 6..20. Every shift in the table keeps the
        // destination on the screen, so no case depends on clipping.
        const int sx = 8, sy = 6, w = 20, h = 15;
        BitBlt(dc, static_cast<int16_t>(sx + s.dx), static_cast<int16_t>(sy + s.dy), w, h, dc, sx, sy, rop);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t d = before[static_cast<size_t>(y * kW + x)];
                // Goes back from a screen pixel to the one it was copied from. With shift (4, 0),
                // pixel (16, 6) comes from (12, 6), which the same copy overwrites too; a plain
                // left-to-right loop would read the new value there.
                const int fx = x - s.dx, fy = y - s.dy;
                uint32_t want = d;
                if (fx >= sx && fx < sx + w && fy >= sy && fy < sy + h) {
                    const uint32_t src = before[static_cast<size_t>(fy * kW + fx)];
                    want = rop == SRCCOPY ? src : rop == SRCAND ? (d & src) : (d ^ src);
                }
                ASSERT_EQ(At(x, y), want) << "rop " << std::hex << rop << std::dec << " shift " << s.dx << "," << s.dy
                                          << " at " << x << "," << y;
            }
        gdi_internal::DeleteScreenDC(dc);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, OverlapTest,
                         ::testing::Values(Shift{4, 0}, Shift{-4, 0}, Shift{0, 4}, Shift{0, -4}, Shift{1, 0}, Shift{-1, 0},
                                           Shift{0, 1}, Shift{0, -1}, Shift{3, 2}, Shift{-3, -2}, Shift{3, -2},
                                           Shift{-3, 2}, Shift{0, 0}, Shift{11, 0}));

TEST_F(BlitTest, SlideDownAsTheIntroDoesIt) {
    // BitBlt(L, p + 4, R - L, B - T - p - 4, from L, p): the picture from row p moves 4 rows down.
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    const int p = 8;
    // With p = 8 the height is 18: rows 8..25 go to rows 12..29. Rows 8..11 keep their old
    // content, and the overlap means the lower rows must be read before they are overwritten.
    BitBlt(dc, 0, p + 4, kW, static_cast<int16_t>(kH - p - 4), dc, 0, p, SRCCOPY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(At(x, y), y < p + 4 ? before[static_cast<size_t>(y * kW + x)] : before[static_cast<size_t>((y - 4) * kW + x)]);
}

TEST_F(BlitTest, SlideUpAsTheIntroDoesIt) {
    // BitBlt(L, T, R - L, p - T - 4, from L, T + 4): the picture above row p moves 4 rows up.
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    const int p = 22;
    // With p = 22 the height is 18: rows 4..21 go to rows 0..17, and rows 18..21 stay as they
    // were.
    BitBlt(dc, 0, 0, kW, static_cast<int16_t>(p - 4), dc, 0, 4, SRCCOPY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(At(x, y), y < p - 4 ? before[static_cast<size_t>((y + 4) * kW + x)] : before[static_cast<size_t>(y * kW + x)]);
}

TEST_F(BlitTest, FullRowsUnderAPartialClipStayInsideIt) {
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    // Two full-width bands with rows 10..19 hidden between them. Full rows lie next to each other
    // in memory, so moving them as one block would write the hidden rows as well.
    HDC dc = ScreenDC({R(0, 0, 40, 10), R(0, 20, 40, 30)});
    BitBlt(dc, 0, 4, kW, kH - 4, dc, 0, 0, SRCCOPY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool visible = y < 10 || y >= 20;
            // The clip limits writing, not reading: visible row 20 receives the original row 16,
            // which is itself hidden.
            ASSERT_EQ(At(x, y), visible && y >= 4 ? before[static_cast<size_t>((y - 4) * kW + x)] : before[static_cast<size_t>(y * kW + x)])
                << x << "," << y;
        }
}

TEST_F(BlitTest, NeverWritesOutsideTheClipRegion) {
    // An L-shaped visible region: the top strip and the left strip.
    const std::vector<RECT> clip = {R(0, 0, 40, 5), R(0, 5, 10, 30)};
    // Restates the two clip rectangles as a condition; it matches them only within the 40 x 30
    // screen.
    auto inClip = [](int x, int y) { return y < 5 || x < 10; };
    HDC dc = ScreenDC(clip);
    HDC src = SourceDC(40, 30);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all = R(0, 0, 40, 30);
    // The lambdas capture by reference and share the same contexts, so state such as the current
    // position carries over from one draw to the next.
    const std::vector<std::function<void()>> draws = {
        [&] { BitBlt(dc, 0, 0, 40, 30, src, 0, 0, SRCCOPY); },
        [&] { BitBlt(dc, 2, 2, 30, 25, dc, 0, 0, SRCINVERT); },
        [&] { FillRect(dc, &all, black); },
        [&] { InvertRect(dc, &all); },
        [&] { Rectangle(dc, 1, 1, 39, 29); },
        [&] { StretchBlt(dc, 0, 0, 40, 30, src, 0, 0, 20, 15, SRCCOPY); },
        [&] { MoveTo(dc, 0, 29); LineTo(dc, 39, 0); },
        [&] { POINT pts[] = {{0, 0}, {39, 15}, {0, 29}}; Polygon(dc, pts, 3); },
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        Pattern();
        const std::vector<uint32_t> before = pixels_;
        draws[i]();
        // Counts changes within the clip, so that a call which draws nothing at all cannot pass
        // just by leaving the outside alone.
        int changedInside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool changed = At(x, y) != before[static_cast<size_t>(y * kW + x)];
                if (!inClip(x, y)) {
                    ASSERT_FALSE(changed) << "draw " << i << " wrote " << x << "," << y;
                }
                changedInside += changed;
            }
        EXPECT_GT(changedInside, 0) << "draw " << i;
    }
}

TEST_F(BlitTest, DestinationPixelsWhoseSourceIsOffTheSourceStayUntouched) {
    HDC dc = ScreenDC();
    HDC src = SourceDC(4, 4);
    // Destination (x, y) reads source (x + 2, y - 1). The 4 x 4 source has that pixel only for x
    // 0..1 and y 1..4, so 8 of the 64 pixels are written.
    BitBlt(dc, 0, 0, 8, 8, src, 2, -1, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool sourced = x < 2 && y >= 1 && y < 5;
            EXPECT_EQ(At(x, y), sourced ? Source(x + 2, y - 1) : kBackground) << x << "," << y;
        }
}

TEST_F(BlitTest, SnapshotOneLargerThanTheScreenKeepsItsExtraEdgeBlack) {
    Pattern();
    HDC dc = ScreenDC();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP snapshot = CreateCompatibleBitmap(dc, kW + 1, kH + 1);
    HGDIOBJ old = SelectObject(memory, snapshot);
    ASSERT_NE(old, 0);
    // The screen has no column 40 and no row 30, so those pixels of the 41 x 31 bitmap are not
    // written and keep the black of a new bitmap.
    BitBlt(memory, 0, 0, kW + 1, kH + 1, dc, 0, 0, SRCCOPY);
    for (int y = 0; y <= kH; ++y)
        for (int x = 0; x <= kW; ++x)
            ASSERT_EQ(GetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y)),
                      x < kW && y < kH ? ToRef(At(x, y)) : RGB(0, 0, 0));
    // The bitmap has to leave the context first, since DeleteObject refuses an object that is
    // still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(snapshot));
}

TEST_F(BlitTest, ZeroAndNegativeSizesCopyNothing) {
    HDC dc = ScreenDC();
    HDC src = SourceDC(4, 4);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 0, 4, src, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 0, 0, 4, -3, src, 0, 0, SRCCOPY));
    // The screen is its own source with no shift, so any pixel handled would become d ^ d, which
    // is black, and the count below would drop.
    EXPECT_TRUE(BitBlt(dc, 0, 0, -4, 4, dc, 0, 0, SRCINVERT));
    EXPECT_EQ(Count(kBackground), kW * kH);
}

TEST_F(BlitTest, ASourceOperationWithoutASourceContextFails) {
    HDC dc = ScreenDC();
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
    // BLACKNESS needs no source pixels, so a zero source context is accepted.
    EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, 0, 0, 0, BLACKNESS));
    EXPECT_EQ(At(3, 3), 0u);
}

TEST_F(BlitTest, CopiesBetweenTwoScreenContextsUseEachOrigin) {
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC a = ScreenDC({}, POINT{20, 10});
    HDC b = ScreenDC({}, POINT{2, 3});
    BitBlt(a, 0, 0, 5, 5, b, 0, 0, SRCCOPY);  // screen (2, 3) to screen (20, 10)
    EXPECT_EQ(At(20, 10), before[3 * kW + 2]);
    // Logical (4, 4) is screen (6, 7) through b and screen (24, 14) through a.
    EXPECT_EQ(At(24, 14), before[7 * kW + 6]);
}

}  // namespace
}  // namespace gdi_test
