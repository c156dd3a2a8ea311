// Rectangles, fills and inversion, pixel by pixel on a 40 x 30 screen.
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// Draws rectangles, fills, frames and inversions through a screen context and reads the results
// straight from the pixel memory behind it. Row turns part of a row into text, '#' where the pixel
// has the given colour and '.' elsewhere, and Count totals a colour over the whole screen, which
// also catches stray writes. The expected values rest on one rule: left and top are inside a
// rectangle, right and bottom are not.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

using RectangleTest = GdiTest;

TEST_F(RectangleTest, DefaultPenOutlinesAndDefaultBrushFillsColumnsLeftToRightMinusOne) {
    HDC dc = ScreenDC();
    ASSERT_TRUE(Rectangle(dc, 2, 3, 8, 7));
    // Rows 3..6, columns 2..7: black edge, white inside.
    EXPECT_EQ(Row(2, kBlack, 0, 10), "..........");
    EXPECT_EQ(Row(3, kBlack, 0, 10), "..######..");
    EXPECT_EQ(Row(4, kBlack, 0, 10), "..#....#..");
    EXPECT_EQ(Row(4, kWhite, 0, 10), "...####...");
    EXPECT_EQ(Row(5, kBlack, 0, 10), "..#....#..");
    EXPECT_EQ(Row(6, kBlack, 0, 10), "..######..");
    EXPECT_EQ(Row(7, kBlack, 0, 10), "..........");
    // The outline has two rows of 6 and two sides of 2 more, 16 in all; the inside is 4 x 2 = 8.
    // Counted over the screen, this shows that nothing else was painted.
    EXPECT_EQ(Count(kBlack), 16);
    EXPECT_EQ(Count(kWhite), 8);
}

TEST_F(RectangleTest, HollowBrushLeavesTheInterior) {
    HDC dc = ScreenDC();
    LOGBRUSH lb;
    lb.lbStyle = BS_NULL;
    lb.lbHatch = 4;
    HBRUSH hollow = CreateBrushIndirect(&lb);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    ASSERT_NE(hollow, 0);
    ASSERT_NE(pen, 0);
    HGDIOBJ oldBrush = SelectObject(dc, hollow);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A varied background, saved before drawing, shows whether the interior kept its own pixels,
    // which a plain one could hide.
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    Rectangle(dc, 5, 5, 15, 12);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The last edge column is 14 and the last edge row 11, one less than the right and
            // bottom passed in.
            const bool edge = (x >= 5 && x < 15 && (y == 5 || y == 11)) || (y >= 5 && y < 12 && (x == 5 || x == 14));
            EXPECT_EQ(At(x, y), edge ? kBlack : before[static_cast<size_t>(y * kW + x)]) << x << "," << y;
        }
    // Both objects must be out of the context before they are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EXPECT_TRUE(DeleteObject(hollow));
    EXPECT_TRUE(DeleteObject(pen));
}

struct EmptyCase {
    int l, t, r, b;
};
// GoogleTest finds this by argument lookup and prints the corners instead of raw bytes when a case
// fails.
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.l << "," << c.t << "," << c.r << "," << c.b; }
class EmptyRectangle : public GdiTest, public ::testing::WithParamInterface<EmptyCase> {};

// The three calls share one screen without hiding each other: a pixel wrongly painted black would
// end up black or, once inverted, white, and neither is the background.
TEST_P(EmptyRectangle, DrawsNothing) {
    HDC dc = ScreenDC();
    const EmptyCase c = GetParam();
    EXPECT_TRUE(Rectangle(dc, static_cast<int16_t>(c.l), static_cast<int16_t>(c.t), static_cast<int16_t>(c.r),
                          static_cast<int16_t>(c.b)));
    RECT r = R(c.l, c.t, c.r, c.b);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InvertRect(dc, &r);
    EXPECT_EQ(Count(kBackground), kW * kH);
}

// Zero width, zero height, left and right reversed, top and bottom reversed, and both sizes zero.
// Reversed corners are not swapped into order; they count as empty.
INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, EmptyRectangle,
                         ::testing::Values(EmptyCase{5, 5, 5, 10}, EmptyCase{5, 5, 10, 5}, EmptyCase{10, 5, 5, 10},
                                           EmptyCase{5, 10, 10, 5}, EmptyCase{7, 7, 7, 7}));

// Left edge 4 and right edge 5 - 1 = 4 are the same column, so the pen covers it all and no brush
// colour may appear.
TEST_F(RectangleTest, OneColumnWideIsAVerticalLine) {
    HDC dc = ScreenDC();
    Rectangle(dc, 4, 2, 5, 6);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(Row(y, kBlack, 0, 8), y >= 2 && y < 6 ? "....#..." : "........") << y;
}

TEST_F(RectangleTest, CutAtTheScreenEdgeWithoutWritingOutside) {
    HDC dc = ScreenDC();
    Rectangle(dc, -5, -5, 100, 100);  // every edge lies off screen: the whole screen is interior
    EXPECT_EQ(Count(kWhite), kW * kH);
}

using FillTest = GdiTest;

TEST_F(FillTest, FillRectCoversLeftToRightMinusOne) {
    HDC dc = ScreenDC();
    RECT r = R(1, 1, 4, 3);
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(Row(0, kBlack, 0, 6), "......");
    EXPECT_EQ(Row(1, kBlack, 0, 6), ".###..");
    EXPECT_EQ(Row(2, kBlack, 0, 6), ".###..");
    EXPECT_EQ(Row(3, kBlack, 0, 6), "......");
}

// RGB puts red in the low byte, while a screen pixel has it in the third: 0x011080 becomes
// 0x801001. Three different channel values make a swapped pair visible, and GetPixel has to
// convert back.
TEST_F(FillTest, SolidBrushColourReachesThePixelsAsRgb) {
    HDC dc = ScreenDC();
    HBRUSH b = CreateSolidBrush(RGB(0x80, 0x10, 0x01));
    RECT r = R(0, 0, 1, 1);
    FillRect(dc, &r, b);
    EXPECT_EQ(At(0, 0), 0x801001u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x80, 0x10, 0x01));
    DeleteObject(b);
}

TEST_F(FillTest, HollowBrushFillsNothing) {
    HDC dc = ScreenDC();
    RECT r = R(0, 0, 10, 10);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(Count(kBackground), kW * kH);
}

// FillRect takes a small number in place of a handle. The added one keeps system colour 0 apart
// from a null brush.
TEST_F(FillTest, ABrushValueOfASystemColourPlusOnePaintsThatColour) {
    HDC dc = ScreenDC();
    RECT r = R(0, 0, 2, 2);
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(COLOR_BTNSHADOW + 1)), 1);
    EXPECT_EQ(At(1, 1), ToRef(GetSysColor(COLOR_BTNSHADOW)));
}

TEST_F(FillTest, OverlappingClipRectanglesAreVisitedOnce) {
    // Two clip rectangles that overlap in columns 10..19: an inversion there must not cancel out.
    HDC dc = ScreenDC({R(0, 0, 20, 10), R(10, 0, 30, 10), R(5, 5, 15, 20)});
    RECT r = R(0, 0, 40, 30);
    InvertRect(dc, &r);
    // Row 7 crosses all three rectangles. Columns 10 to 14 lie in three of them, where a triple
    // inversion would look like a single one; columns 5 to 9 and 15 to 19 lie in two, and there a
    // repeat would bring the background back.
    const uint32_t inverted = kBackground ^ 0xFFFFFF;
    EXPECT_EQ(Row(0, inverted), std::string(30, '#') + std::string(10, '.'));
    EXPECT_EQ(Row(7, inverted), std::string(30, '#') + std::string(10, '.'));
    EXPECT_EQ(Row(12, inverted), std::string(5, '.') + std::string(10, '#') + std::string(25, '.'));
    // The third rectangle ends at bottom 20, so row 20 is already outside.
    EXPECT_EQ(Row(20, inverted), std::string(40, '.'));
}

TEST_F(FillTest, FrameRectDrawsOnePixelFrameWithTheBrush) {
    HDC dc = ScreenDC();
    RECT r = R(1, 1, 5, 4);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Row(1, kBlack, 0, 6), ".####.");
    // Columns 2 and 3 stay as they were, since the brush colours the frame only.
    EXPECT_EQ(Row(2, kBlack, 0, 6), ".#..#.");
    EXPECT_EQ(Row(3, kBlack, 0, 6), ".####.");
    EXPECT_EQ(Row(4, kBlack, 0, 6), "......");
}

TEST_F(FillTest, InvertRectTwiceRestores) {
    HDC dc = ScreenDC();
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    RECT r = R(3, 2, 20, 17);
    InvertRect(dc, &r);
    // The first and last pixels inside must flip, while the neighbours at column 20 and row 17
    // must not. Exclusive or with 0xFFFFFF is its own inverse, so the second call restores the
    // picture exactly.
    EXPECT_EQ(At(3, 2), before[2 * kW + 3] ^ 0xFFFFFF);
    EXPECT_EQ(At(19, 16), before[16 * kW + 19] ^ 0xFFFFFF);
    EXPECT_EQ(At(20, 16), before[16 * kW + 20]);
    EXPECT_EQ(At(19, 17), before[17 * kW + 19]);
    InvertRect(dc, &r);
    EXPECT_EQ(pixels_, before);
}

TEST_F(FillTest, PatBltOperations) {
    HDC dc = ScreenDC();
    Pattern();
    // Read before the drawing, because DSTINVERT depends on the old pixel. Each operation gets a
    // pixel of its own, so none builds on another's result.
    const uint32_t p = At(1, 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));
    EXPECT_TRUE(PatBlt(dc, 1, 0, 1, 1, DSTINVERT));
    EXPECT_TRUE(PatBlt(dc, 2, 0, 1, 1, WHITENESS));
    EXPECT_TRUE(PatBlt(dc, 3, 0, 1, 1, PATCOPY));  // the default white brush
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 0), p ^ 0xFFFFFF);
    EXPECT_EQ(At(2, 0), kWhite);
    EXPECT_EQ(At(3, 0), kWhite);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
}

TEST_F(FillTest, SetPixelAndGetPixelOutsideTheClip) {
    HDC dc = ScreenDC({R(0, 0, 10, 10)});
    EXPECT_EQ(SetPixel(dc, 3, 3, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(At(3, 3), 0x010203u);
    // Outside the clip both calls return 0xFFFFFFFF, which no RGB value can equal because its top
    // byte is 0. The pixel itself stays unchanged.
    EXPECT_EQ(SetPixel(dc, 12, 3, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 12, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(12, 3), kBackground);
}

TEST_F(FillTest, ScreenContextOriginOffsetsLogicalCoordinates) {
    // The clip is in screen coordinates and is not moved by the origin. Logical (0, 0) lands on
    // screen (10, 10), the clip's own corner; a clip shifted as well would start at (20, 20) and
    // nothing would be drawn.
    HDC dc = ScreenDC({R(10, 10, 30, 20)}, POINT{10, 10});
    RECT r = R(0, 0, 2, 1);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Row(10, kBlack, 8, 14), "..##..");
    EXPECT_EQ(Count(kBlack), 2);
}

}  // namespace
}  // namespace gdi_test
