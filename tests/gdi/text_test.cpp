// Text: the dialog font's metrics, Windows-1252 glyphs, TextOut and DrawText layout.
#include "platform/gdi/font.h"

#include <algorithm>

#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// These are also the colours a fresh context draws with: most tests count kInk without setting a
// text colour, and an opaque cell in kPaper leaves that count alone.
constexpr uint32_t kInk = 0x000000, kPaper = 0xFFFFFF;

class TextTest : public GdiTest {
protected:
    // The order matters: ScreenDC takes its clip from the size Attach sets, and Width and
    // LineHeight measure with whatever font is selected in dc_.
    void SetUp() override {
        Attach(200, 60);
        for (uint32_t& p : pixels_) p = kPaper;
        dc_ = ScreenDC();
        font_ = gdi_internal::CreateDialogFont("Arial", 8);
        SelectObject(dc_, font_);
    }
    // A length of -1 measures up to the terminating null. The extent packs the width in the low
    // word and the height in the high word.
    int Width(const char* text) { return LOWORD(GetTextExtent(dc_, text, -1)); }
    int LineHeight() { return HIWORD(GetTextExtent(dc_, "X", 1)); }
    // Bounds of the ink on screen: left, top, right, bottom (exclusive); all 0 when there is none.
    RECT Ink() {
        RECT r{};
        bool any = false;
        for (int y = 0; y < screen_.height; ++y)
            for (int x = 0; x < screen_.width; ++x)
                if (At(x, y) == kInk) {
                    // The first ink pixel seeds the rectangle. Taking the minimum against the
                    // initial zeros would hold left and top at 0.
                    if (!any) r = R(x, y, x + 1, y + 1), any = true;
                    r.left = std::min<int16_t>(r.left, static_cast<int16_t>(x));
                    r.right = std::max<int16_t>(r.right, static_cast<int16_t>(x + 1));
                    r.top = std::min<int16_t>(r.top, static_cast<int16_t>(y));
                    r.bottom = std::max<int16_t>(r.bottom, static_cast<int16_t>(y + 1));
                }
        return r;
    }
    // Writes the pixels directly, so the context keeps its font, colours and background mode for
    // the next drawing.
    void Clear() {
        for (uint32_t& p : pixels_) p = kPaper;
    }
    HDC dc_ = 0;
    HFONT font_ = 0;
};

TEST_F(TextTest, DialogFontMetricsAreSaneForEightPoints) {
    // The em comes from 8 * 96 / 72 = 10.67, rounded to 11.
    const gdi_internal::FontMetrics m = gdi_internal::GetFontMetrics(font_);
    // 8 points at 96 dots per inch is an em of 11 pixels.
    EXPECT_GE(m.height, 11);
    EXPECT_LE(m.height, 15);
    EXPECT_GE(m.ascent, 8);
    EXPECT_LT(m.ascent, m.height);
    EXPECT_GE(m.avgCharWidth, 4);
    EXPECT_LE(m.avgCharWidth, 7);
    EXPECT_EQ(LineHeight(), m.height);
    // Dialog units: the alphabet's width over 26, plus one, halved.
    const int alphabet = Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing the 52 letters' width by 26 gives twice the average, and adding one before halving
    // rounds it: a width of 286 gives 11, then 12 / 2 = 6.
    EXPECT_EQ(m.avgCharWidth, (alphabet / 26 + 1) / 2);
}

TEST_F(TextTest, FontsOfOneKindAreSeparateHandlesOverOneFace) {
    HFONT again = gdi_internal::CreateDialogFont("Arial", 8);
    EXPECT_NE(again, font_);
    // The face is compared by address: equal family and size share one, while another size gets
    // its own.
    EXPECT_EQ(gdi::FaceOf(again), gdi::FaceOf(font_));
    EXPECT_NE(gdi::FaceOf(gdi_internal::CreateDialogFont("Arial", 9)), gdi::FaceOf(font_));
    // The font is deselected first, because an object should not be deleted while a context still
    // has it selected.
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font_));
    EXPECT_GT(gdi_internal::GetFontMetrics(again).height, 0);  // the shared face outlives the deleted handle
    SelectObject(dc_, again);
    EXPECT_TRUE(TextOut(dc_, 0, 0, "x", 1));
    EXPECT_GT(Count(kInk), 0);
}

TEST_F(TextTest, LargerPointSizesGiveLargerFonts) {
    const auto small = gdi_internal::GetFontMetrics(font_);
    const auto large = gdi_internal::GetFontMetrics(gdi_internal::CreateDialogFont("Arial", 16));
    EXPECT_GT(large.height, small.height + 5);
    EXPECT_GT(large.avgCharWidth, small.avgCharWidth);
}

TEST_F(TextTest, TextOutDrawsInkInsideItsCell) {
    ASSERT_TRUE(TextOut(dc_, 10, 5, "Kennwort", -1));
    const RECT ink = Ink();
    EXPECT_GE(ink.left, 10);
    // The ink's right and bottom are exclusive, so they may equal the cell's edge.
    EXPECT_LE(ink.right, 10 + Width("Kennwort"));
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + LineHeight());
    EXPECT_GT(Count(kInk), 20);
}

TEST_F(TextTest, OpaqueModeFillsTheCellWithTheBackgroundColour) {
    // Opaque is the mode a context starts with, so only the colour is set here. RGB(0, 0, 255)
    // keeps blue in the high byte of the COLORREF, while the screen pixel has it in the low byte.
    SetBkColor(dc_, RGB(0, 0, 255));
    TextOut(dc_, 0, 0, "ab", 2);
    EXPECT_EQ(At(0, 0), 0x0000FFu);
    // The last pixel of the cell is filled, and the first column beyond it, checked next, is not.
    EXPECT_EQ(At(Width("ab") - 1, LineHeight() - 1), 0x0000FFu);
    EXPECT_EQ(At(Width("ab"), 0), kPaper);
    Clear();
    SetBkMode(dc_, TRANSPARENT);
    TextOut(dc_, 0, 0, "ab", 2);
    EXPECT_EQ(Count(0x0000FF), 0);
    EXPECT_GT(Count(kInk), 0);
}

TEST_F(TextTest, TextColourIsUsed) {
    // Red is 0x0000FF as a COLORREF but 0xFF0000 on the screen, so a missing swap of the channels
    // would show as blue and fail.
    SetTextColor(dc_, RGB(255, 0, 0));
    TextOut(dc_, 0, 0, "W", 1);
    EXPECT_GT(Count(0xFF0000), 5);
    EXPECT_EQ(Count(kInk), 0);
}

TEST_F(TextTest, Windows1252BytesFindTheirGlyphs) {
    // Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1: 0x80 is the euro sign,
    // U+20AC. From 0xA0 on, a byte is its own code point, as 0xC4 shows.
    EXPECT_EQ(gdi::Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(gdi::Cp1252ToUnicode(0x9F), 0x0178u);
    EXPECT_EQ(gdi::Cp1252ToUnicode(0xC4), 0x00C4u);
    EXPECT_EQ(gdi::Cp1252ToUnicode('A'), static_cast<uint32_t>('A'));
    gdi::FontFace* face = gdi::FaceOf(font_);
    ASSERT_NE(face, nullptr);
    // The German umlauts and sharp s, the euro sign and a plain letter must each have a glyph of
    // their own in the face.
    for (uint8_t c : {uint8_t{0xC4}, uint8_t{0xD6}, uint8_t{0xDC}, uint8_t{0xDF}, uint8_t{0xE4}, uint8_t{0x80}, uint8_t{'A'}})
        EXPECT_TRUE(gdi::GlyphOf(*face, c).defined) << std::hex << int{c};
}

TEST_F(TextTest, UmlautIsTheLetterWithDotsAbove) {
    TextOut(dc_, 0, 0, "A", 1);
    const RECT plain = Ink();
    const int plainInk = Count(kInk);
    Clear();
    TextOut(dc_, 0, 0, "\xC4", 1);
    const RECT umlaut = Ink();
    // Both letters are drawn from the same origin, so their bounds compare directly; a smaller top
    // is higher on the screen.
    EXPECT_LT(umlaut.top, plain.top);           // the dots stand above the A
    EXPECT_EQ(umlaut.bottom, plain.bottom);     // on the same baseline
    EXPECT_GT(Count(kInk), plainInk);
}

TEST_F(TextTest, AnUnknownFamilyFallsBackToASansFace) {
    HFONT other = gdi_internal::CreateDialogFont("No Such Family Anywhere", 8);
    SelectObject(dc_, other);
    TextOut(dc_, 0, 0, "Text", 4);
    EXPECT_GT(Count(kInk), 10);
    EXPECT_GT(gdi_internal::GetFontMetrics(other).height, 0);
}

TEST_F(TextTest, TheSystemFontIsSelectedByDefault) {
    // A new context, since dc_ already has the dialog font selected.
    HDC plain = ScreenDC();
    EXPECT_TRUE(TextOut(plain, 0, 0, "System", -1));
    EXPECT_GT(Count(kInk), 10);
    EXPECT_GT(HIWORD(GetTextExtent(plain, "X", 1)), 0);
}

TEST_F(TextTest, PrefixUnderlinesTheNextLetterAndDoubledAmpersandIsLiteral) {
    RECT r = R(0, 0, 200, 20);
    DrawText(dc_, "&Kennwort", -1, &r, DT_LEFT | DT_SINGLELINE);
    const gdi_internal::FontMetrics m = gdi_internal::GetFontMetrics(font_);
    // The underline is expected one row below the ascent.
    const int underline = m.ascent + 1;
    const int k = Width("K");
    // The line must be exactly as wide as the K: k pixels of ink, then two of paper.
    EXPECT_EQ(Row(underline, kInk, 0, k + 2), std::string(static_cast<size_t>(k), '#') + "..");

    // DT_CALCRECT only measures and writes the size back. With left at 0, right is the text's
    // width, here that of "&A" because the doubled ampersand counts once.
    RECT calc = R(0, 0, 200, 20);
    DrawText(dc_, "&&A", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Width("&A"));
    // The call above changed the rectangle, so it is set up again.
    calc = R(0, 0, 200, 20);
    DrawText(dc_, "&&A", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Width("&&A"));

    Clear();
    DrawText(dc_, "&Kennwort", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // With DT_NOPREFIX the ampersand is an ordinary character and nothing is underlined, so this
    // row cannot be solid ink.
    EXPECT_NE(Row(underline, kInk, 0, k), std::string(static_cast<size_t>(k), '#'));
}

TEST_F(TextTest, AlignmentPlacesTheLine) {
    RECT r = R(20, 0, 180, 20);
    const int w = Width("Mitte");
    DrawText(dc_, "Mitte", -1, &r, DT_LEFT | DT_SINGLELINE);
    const RECT left = Ink();
    Clear();
    DrawText(dc_, "Mitte", -1, &r, DT_CENTER | DT_SINGLELINE);
    const RECT centre = Ink();
    Clear();
    DrawText(dc_, "Mitte", -1, &r, DT_RIGHT | DT_SINGLELINE);
    const RECT right = Ink();
    // The rectangle is 180 - 20 = 160 wide. Subtracting the left-aligned ink cancels the blank
    // columns before the M, leaving only the shift: a text 30 wide moves by 65 when centred and by
    // 130 at the right.
    EXPECT_EQ(centre.left - left.left, (160 - w) / 2);
    EXPECT_EQ(right.left - left.left, 160 - w);
}

TEST_F(TextTest, VerticalCentringOfASingleLine) {
    RECT r = R(0, 0, 200, 60);
    DrawText(dc_, "Hoch", -1, &r, DT_LEFT | DT_SINGLELINE);
    const RECT top = Ink();
    Clear();
    DrawText(dc_, "Hoch", -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    const RECT mid = Ink();
    // Comparing two drawings cancels the blank rows above the H. With a line height of 13 the
    // shift is (60 - 13) / 2 = 23.
    EXPECT_EQ(mid.top - top.top, (60 - LineHeight()) / 2);
}

TEST_F(TextTest, LineBreaksAndWordBreaks) {
    const int h = LineHeight();
    RECT r = R(0, 0, 200, 60);
    // DrawText returns the height of the text, one line height for each line, and DT_CALCRECT also
    // sets right to the widest line.
    EXPECT_EQ(DrawText(dc_, "eins\nzwei\ndrei", -1, &r, DT_LEFT | DT_CALCRECT), 3 * h);
    EXPECT_EQ(r.bottom, 3 * h);
    EXPECT_EQ(r.right, std::max({Width("eins"), Width("zwei"), Width("drei")}));

    // Wrapped at blanks to a width that holds two words but not three.
    const int limit = Width("ab ab") + 1;
    r = R(0, 0, static_cast<int16_t>(limit), 60);
    // Five words at two to a line make lines of 2, 2 and 1.
    EXPECT_EQ(DrawText(dc_, "ab ab ab ab ab", -1, &r, DT_LEFT | DT_WORDBREAK | DT_CALCRECT), 3 * h);
    // The blank at which a line breaks does not count towards its width.
    EXPECT_EQ(r.right, Width("ab ab"));

    // Drawn, no ink leaves the rectangle and the third line has ink.
    r = R(0, 0, static_cast<int16_t>(limit), 60);
    // The rectangle was reset above because the measuring calls shrank it, and drawing clips to
    // it.
    DrawText(dc_, "ab ab ab ab ab", -1, &r, DT_LEFT | DT_WORDBREAK);
    const RECT ink = Ink();
    EXPECT_LE(ink.right, limit);
    EXPECT_GT(ink.bottom, 2 * h);

    // A word wider than the rectangle stands alone on its line.
    r = R(0, 0, static_cast<int16_t>(Width("ab")), 60);
    // Each of the three words gets its own line, and the measured rectangle grows past the width
    // passed in rather than splitting the long word.
    EXPECT_EQ(DrawText(dc_, "ab Kennwort ab", -1, &r, DT_LEFT | DT_WORDBREAK | DT_CALCRECT), 3 * h);
    EXPECT_EQ(r.right, Width("Kennwort"));

    // Without the word-break flag, one line.
    r = R(0, 0, static_cast<int16_t>(limit), 60);
    EXPECT_EQ(DrawText(dc_, "ab ab ab ab ab", -1, &r, DT_LEFT | DT_CALCRECT), h);
}

TEST_F(TextTest, DrawTextClipsToItsRectangle) {
    // Only 20 x 5 pixels, less than the text needs in either direction, so it is cut at the right
    // and at the bottom.
    RECT r = R(10, 10, 30, 15);
    DrawText(dc_, "Ein sehr langer Text", -1, &r, DT_LEFT | DT_SINGLELINE);
    const RECT ink = Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 15);
    EXPECT_GT(Count(kInk), 0);
}

TEST_F(TextTest, EmptyAndMissingTextDrawNothing) {
    RECT r = R(5, 5, 50, 50);
    // Empty text measures as nothing: the rectangle collapses onto its top left corner at (5, 5).
    EXPECT_EQ(DrawText(dc_, "", -1, &r, DT_LEFT | DT_CALCRECT), 0);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 5);
    // A null text returns 0 even with a positive length, whereas TextOut with length 0 still
    // reports success.
    EXPECT_EQ(DrawText(dc_, nullptr, 3, &r, DT_LEFT), 0);
    EXPECT_TRUE(TextOut(dc_, 0, 0, "abc", 0));
    EXPECT_EQ(Count(kInk), 0);
}

}  // namespace
}  // namespace gdi_test
