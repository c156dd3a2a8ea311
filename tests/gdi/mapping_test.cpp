// Lines, polygons and the scalable mapping mode, as the spin-arrow control paints its arrows.
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// Lines, rectangles and polygons are drawn on the fixture's screen through contexts with various
// pens, brushes and mappings, and the resulting pixels are compared with rows of text or counts.
// Logical points go through the window and viewport settings to device points, and the context's
// origin then places those on the screen. Settings live in the context, so each test makes its own
// and sets the mapping before it draws. Lines use the context's default black pen unless a test
// selects another.
constexpr uint32_t kBlack = 0x000000;

using LineTest = GdiTest;

TEST_F(LineTest, LineToLeavesOutTheEndPoint) {
    HDC dc = ScreenDC();
    MoveTo(dc, 2, 1);
    EXPECT_TRUE(LineTo(dc, 8, 1));
    EXPECT_EQ(Row(1, kBlack, 0, 10), "..######..");
    // The first line stopped short of (8, 1) but left the position there, so this one fills that
    // pixel and ends at (8, 3).
    LineTo(dc, 8, 4);  // goes on from (8, 1)
    EXPECT_EQ(Row(1, kBlack, 0, 10), "..#######.");
    EXPECT_EQ(Row(3, kBlack, 0, 10), "........#.");
    EXPECT_EQ(Row(4, kBlack, 0, 10), "..........");
}

TEST_F(LineTest, DiagonalAndShallowLinesStepOnePixelPerColumn) {
    HDC dc = ScreenDC();
    MoveTo(dc, 0, 0);
    LineTo(dc, 4, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(i, i), kBlack);
    EXPECT_NE(At(4, 4), kBlack);
    MoveTo(dc, 0, 10);
    LineTo(dc, 10, 12);
    for (int x = 0; x < 10; ++x) {
        int n = 0;
        // Scans one row beyond the line on both sides, so the test allows either way of rounding
        // but demands exactly one pixel in each column.
        for (int y = 9; y <= 13; ++y) n += At(x, y) == kBlack;
        EXPECT_EQ(n, 1) << x;
    }
}

TEST_F(LineTest, MoveToReturnsThePreviousPosition) {
    HDC dc = ScreenDC();
    MoveTo(dc, 3, 4);
    // The old position comes back packed in one value, x in the low word and y in the high word.
    const DWORD old = MoveTo(dc, 7, 9);
    EXPECT_EQ(LOWORD(old), 3);
    EXPECT_EQ(HIWORD(old), 4);
}

TEST_F(LineTest, NullPenDrawsNoLine) {
    HDC dc = ScreenDC();
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveTo(dc, 0, 0);
    LineTo(dc, 20, 0);
    EXPECT_EQ(Count(kBackground), kW * kH);
}

using PolygonTest = GdiTest;

// The spin arrow's up triangle in a 15 x 15 logical box mapped onto a 15 x 15 client area.
TEST_F(PolygonTest, TriangleIsFilledWithTheBrushAndOutlinedWithThePen) {
    HDC dc = ScreenDC({R(0, 0, 15, 15)});
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    // The extents set below count only in this mode; in MM_TEXT they have no effect.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, 0, 0);
    SetViewportExt(dc, 15, 15);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, 15, 15);
    // Both extents are 15, so logical and device points agree. The list does not repeat its first
    // point: Polygon closes the figure itself, from (11, 5) back to (7, 1).
    const POINT up[] = {{7, 1}, {3, 5}, {11, 5}};
    ASSERT_TRUE(Polygon(dc, up, 3));
    const char* want[] = {
        "...............",  //
        ".......R.......",  // apex
        "......RBR......",  //
        ".....RBBBR.....",  //
        "....RBBBBBR....",  //
        "...RRRRRRRRR...",  // base
        "...............",
    };
    for (int y = 0; y < 7; ++y) {
        std::string got;
        // Any colour other than pure red or blue reads as a dot.
        for (int x = 0; x < 15; ++x) got += At(x, y) == 0xFF0000 ? 'R' : At(x, y) == 0x0000FF ? 'B' : '.';
        EXPECT_EQ(got, want[y]) << "row " << y;
    }
    // Nothing outside the client area.
    for (int y = 0; y < kH; ++y)
        for (int x = 15; x < kW; ++x) ASSERT_EQ(At(x, y), kBackground);
}

TEST_F(PolygonTest, ScalableMappingStretchesTheLogicalBoxOntoTheClientArea) {
    // A 15 x 15 box on a 30 x 15 client area at (5, 5): x doubles.
    HDC dc = ScreenDC({R(5, 5, 35, 20)}, POINT{5, 5});
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetViewportExt(dc, 30, 15);
    SetWindowExt(dc, 15, 15);
    MoveTo(dc, 0, 7);
    // Logical 0..15 becomes device 0..30 with the end left out, and the origin moves that to
    // screen columns 5..34 of row 12.
    LineTo(dc, 15, 7);  // the divider: device columns 0..29 of row 7
    EXPECT_EQ(Row(12, kBlack, 0, kW), std::string(5, '.') + std::string(30, '#') + std::string(5, '.'));
    // One logical pixel becomes two device columns, 2 and 3, but only one row, which is screen (7,
    // 6) and (8, 6).
    RECT r = R(1, 1, 2, 2);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Row(6, kBlack, 5, 11), "..##..");
    EXPECT_EQ(Row(7, kBlack, 5, 11), "......");
    // Ends at logical row 7, so screen rows 5..11 are inverted and the divider on row 12 must stay
    // black.
    RECT inv = R(0, 0, 15, 7);
    InvertRect(dc, &inv);  // logical rows 0..6 are device rows 0..6, all 30 columns
    EXPECT_EQ(At(5, 5), 0xFFFFFF ^ kBackground);
    EXPECT_EQ(At(34, 11), 0xFFFFFF ^ kBackground);
    EXPECT_EQ(At(34, 12), kBlack);
}

TEST_F(PolygonTest, ExtentsAreIgnoredOutsideTheScalableMode) {
    HDC dc = ScreenDC();
    SetViewportExt(dc, 30, 30);
    SetWindowExt(dc, 15, 15);
    // Unscaled, this is a 2 x 2 outline with no interior: 4 black pixels. Doubled, it would be a 4
    // x 4 outline with 12.
    Rectangle(dc, 0, 0, 2, 2);
    EXPECT_EQ(Count(kBlack), 4);
}

TEST_F(PolygonTest, WindowAndViewportOriginsShiftTheMapping) {
    HDC dc = ScreenDC();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 10, 10);
    SetViewportOrg(dc, 2, 3);
    // The window origin is subtracted and the viewport origin added: 10 - 10 + 2 is column 2, and
    // 10 - 10 + 3 is row 3.
    SetPixel(dc, 10, 10, RGB(0, 0, 0));
    EXPECT_EQ(At(2, 3), kBlack);
}

TEST_F(PolygonTest, EvenOddRuleLeavesTheMiddleOfAStarOpen) {
    // A five-pointed star drawn in one stroke: its centre pentagon is crossed twice.
    HDC dc = ScreenDC();
    // Without a pen only the fill is drawn, so no edge pixels blur what the checks see.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const POINT star[] = {{20, 1}, {31, 28}, {4, 11}, {36, 11}, {9, 28}};
    Polygon(dc, star, 5);
    // A ray from the centre crosses two edges, an even number, so the centre stays open; a rule
    // based on winding would fill it. The tips are crossed once.
    EXPECT_EQ(At(20, 15), kBackground);  // centre
    EXPECT_EQ(At(20, 5), kBlack);        // top point
    EXPECT_EQ(At(8, 12), kBlack);        // left point
}

TEST_F(PolygonTest, FewerThanTwoPointsFail) {
    HDC dc = ScreenDC();
    const POINT one[] = {{1, 1}};
    EXPECT_FALSE(Polygon(dc, one, 1));
    // A null array must fail even though the count alone would be valid.
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
}

}  // namespace
}  // namespace gdi_test
