// Object and context lifetimes: handles, stock objects, selection and the default attributes.
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

using ObjectTest = GdiTest;

TEST_F(ObjectTest, HandlesAreNonzeroAndDistinct) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HDC memory = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 4, 4);
    for (HANDLE h : {pen, brush, memory, bitmap}) EXPECT_NE(h, 0);
    // Pens, brushes, bitmaps and contexts must not share values even though they are different
    // kinds of object.
    EXPECT_NE(pen, brush);
    EXPECT_NE(brush, bitmap);
    EXPECT_NE(memory, pen);
    EXPECT_NE(memory, bitmap);
    for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT})
        EXPECT_NE(GetStockObject(static_cast<int16_t>(i)), 0) << i;
    // Index 9 names no stock object, and the answer is 0.
    EXPECT_EQ(GetStockObject(9), 0);
}

TEST_F(ObjectTest, StockObjectsSurviveDeleteObject) {
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    // Deleting a stock object reports success but has no effect: the same handle comes back
    // afterwards and still paints.
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    HDC dc = ScreenDC();
    RECT r = R(0, 0, 1, 1);
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(black)), 1);
    EXPECT_EQ(At(0, 0), 0u);
}

TEST_F(ObjectTest, DeletingASelectedObjectIsRefusedUntilDeselected) {
    HDC dc = ScreenDC();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // SelectObject returns what was selected before, here the default black pen. Keep that handle,
    // since selecting it again is what frees the new pen for deletion.
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));  // already gone
    // A deleted handle cannot be selected; the call returns 0.
    EXPECT_EQ(SelectObject(dc, pen), 0);
}

TEST_F(ObjectTest, DeletedHandlesAreNotHandedOutAgainAtOnce) {
    HBRUSH a = CreateSolidBrush(0);
    DeleteObject(a);
    HBRUSH b = CreateSolidBrush(0);
    // If the value were reused at once, a stale copy of the first handle would silently name the
    // second brush.
    EXPECT_NE(a, b);
}

TEST_F(ObjectTest, NewBitmapsAreBlackAndTheFailureSwitchRefusesThem) {
    HDC memory = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 3, 2);
    ASSERT_NE(bitmap, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_NE(old, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y)), RGB(0, 0, 0));
    // Columns run 0..2, so 3 is the first one past the right edge. The result is the all-ones
    // value that GetPixel uses for no pixel, which no RGB colour equals.
    EXPECT_EQ(GetPixel(memory, 3, 0), 0xFFFFFFFFu);  // outside the bitmap
    SelectObject(memory, old);

    // The switch stays on until it is turned off, so it has to be reset before the next creation
    // that should succeed.
    port::SetCreateBitmapFails(true);
    EXPECT_EQ(CreateCompatibleBitmap(memory, 3, 2), 0);
    port::SetCreateBitmapFails(false);
    EXPECT_NE(CreateCompatibleBitmap(memory, 3, 2), 0);
    // A zero or negative side is refused even with the switch off.
    EXPECT_EQ(CreateCompatibleBitmap(memory, 0, 2), 0);
    EXPECT_EQ(CreateCompatibleBitmap(memory, 2, -1), 0);
    DeleteDC(memory);
}

TEST_F(ObjectTest, SelectingZeroOrAMissingBitmapFailsAndKeepsTheOld) {
    HDC memory = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(memory, 0), 0);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 2, 2);
    HGDIOBJ first = SelectObject(memory, bitmap);
    EXPECT_NE(first, 0);
    // Selecting 0 must not drop the bitmap. The write and read at (1, 1) below show that the 2 x 2
    // bitmap is still the one drawn on.
    EXPECT_EQ(SelectObject(memory, 0), 0);
    SetPixel(memory, 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(9, 9, 9));
}

TEST_F(ObjectTest, ABitmapLivesInOneMemoryContextAtATime) {
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ oldA = SelectObject(a, bitmap);
    ASSERT_NE(oldA, 0);
    // The bitmap is still held by a, so b is refused. Deleting it is refused for the same reason,
    // until a takes its old bitmap back.
    EXPECT_EQ(SelectObject(b, bitmap), 0);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(a, oldA), bitmap);
    EXPECT_NE(SelectObject(b, bitmap), 0);
    // Deleting the context also ends its hold on the bitmap, without a SelectObject first, so the
    // bitmap itself can then be deleted.
    DeleteDC(b);  // releases what it held
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(a);
}

TEST_F(ObjectTest, ABitmapCannotBeSelectedIntoAScreenContext) {
    HDC dc = ScreenDC();
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    // Only memory contexts take a bitmap; a screen context draws on the attached screen.
    EXPECT_EQ(SelectObject(dc, bitmap), 0);
}

TEST_F(ObjectTest, EveryContextStartsWithTheDefaults) {
    // The second round is the real check: it would see the changed mode, brush or pen if a new
    // context took over anything from the deleted one.
    for (int round = 0; round < 2; ++round) {
        HDC dc = ScreenDC();
        EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
        EXPECT_EQ(GetMapMode(dc), MM_TEXT);
        // The defaults are read through the return value, as selecting a replacement hands back
        // the object it replaces.
        HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
        EXPECT_EQ(brush, GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(pen, GetStockObject(BLACK_PEN));
        // Leave the context changed: the next one must not inherit any of it.
        SetStretchBltMode(dc, COLORONCOLOR);
        SetMapMode(dc, MM_ANISOTROPIC);
        gdi_internal::DeleteScreenDC(dc);
    }
    HDC memory = CreateCompatibleDC(0);
    EXPECT_EQ(GetStretchBltMode(memory), BLACKONWHITE);
    EXPECT_EQ(SelectObject(memory, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
}

TEST_F(ObjectTest, DefaultTextAttributes) {
    HDC dc = ScreenDC();
    // Each setter returns the previous value, so a first call on a new context reveals its
    // default.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(1, 1, 1)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
}

TEST_F(ObjectTest, StretchModeRejectsUnknownValues) {
    HDC dc = ScreenDC();
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    // An unknown mode returns 0 and leaves the mode as it was, so the COLORONCOLOR set above is
    // still in force.
    EXPECT_EQ(SetStretchBltMode(dc, 7), 0);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
}

TEST_F(ObjectTest, UnknownContextsFailQuietly) {
    // A value that no call here has handed out. Each function must report failure in its own way,
    // FALSE or 0, and leave the screen alone.
    constexpr HDC bogus = 0x9999;
    RECT r = R(0, 0, 5, 5);
    EXPECT_FALSE(Rectangle(bogus, 0, 0, 5, 5));
    EXPECT_EQ(FillRect(bogus, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_FALSE(BitBlt(bogus, 0, 0, 5, 5, bogus, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_EQ(SelectObject(bogus, GetStockObject(BLACK_PEN)), 0);
    EXPECT_EQ(Count(kBackground), kW * kH);
}

TEST_F(ObjectTest, DrawingWithoutAScreenDoesNothing) {
    // Detaches the screen but leaves the fixture's pixels_ in place, so the count below can still
    // show that nothing was written.
    gdi_internal::AttachScreen(nullptr);
    // A context can be asked for without a screen; it is the drawing through it that fails.
    HDC dc = gdi_internal::CreateScreenDC(POINT{}, {R(0, 0, 40, 30)});
    EXPECT_FALSE(Rectangle(dc, 0, 0, 5, 5));
    EXPECT_EQ(Count(kBackground), kW * kH);
}

TEST_F(ObjectTest, DeleteDCRefusesScreenContexts) {
    HDC dc = ScreenDC();
    // A screen context is ended with DeleteScreenDC instead, and after that its handle no longer
    // draws.
    EXPECT_FALSE(DeleteDC(dc));
    gdi_internal::DeleteScreenDC(dc);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 5, 5));
}

}  // namespace
}  // namespace gdi_test
