// StretchBlt: which source pixels a shrink keeps, enlarging, modes, the intro's in-place zoom.
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

class StretchTest : public GdiTest {
protected:
    // Column x of the screen holds value x + 1 in every row (or row y + 1 in every column).
    void Columns() {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) At(x, y) = static_cast<uint32_t>(x + 1);
    }
    void Rows() {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) At(x, y) = static_cast<uint32_t>(y + 1);
    }
};

struct ShrinkCase {
    int from, to;
    std::vector<int> kept;  // source column for each destination column
};
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.from << " onto " << c.to; }
class ShrinkChoice : public StretchTest, public ::testing::WithParamInterface<ShrinkCase> {};

// Destination column i shows source column floor(i * from / to): the first source pixel of each
// group is kept, the others are dropped.
TEST_P(ShrinkChoice, KeepsTheFirstSourcePixelOfEachGroup) {
    const ShrinkCase& c = GetParam();
    for (int16_t mode : {BLACKONWHITE, COLORONCOLOR}) {
        Columns();
        HDC screen = ScreenDC();
        SetStretchBltMode(screen, mode);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kW, 1);
        SelectObject(memory, bitmap);
        ASSERT_TRUE(StretchBlt(memory, 0, 0, static_cast<int16_t>(c.to), 1, screen, 0, 0, static_cast<int16_t>(c.from), 1, SRCCOPY));
        for (int i = 0; i < c.to; ++i)
            EXPECT_EQ(GetPixel(memory, static_cast<int16_t>(i), 0), ToRef(static_cast<uint32_t>(c.kept[static_cast<size_t>(i)] + 1)))
                << "mode " << mode << " column " << i;
        EXPECT_EQ(GetPixel(memory, static_cast<int16_t>(c.to), 0), RGB(0, 0, 0));
        DeleteDC(memory);
        DeleteObject(bitmap);
        gdi_internal::DeleteScreenDC(screen);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkChoice,
                         ::testing::Values(ShrinkCase{4, 2, {0, 2}}, ShrinkCase{5, 3, {0, 1, 3}},
                                           ShrinkCase{10, 4, {0, 2, 5, 7}}, ShrinkCase{7, 1, {0}},
                                           ShrinkCase{3, 6, {0, 0, 1, 1, 2, 2}}, ShrinkCase{6, 6, {0, 1, 2, 3, 4, 5}}));

// Every width from 1 to 39 pixels: runs of every length the copy handles in its own ways, and
// nothing written past the destination or over the pixels beside it.
TEST_F(StretchTest, EveryShrinkOfARowKeepsItsColumnsAndNothingElse) {
    constexpr uint32_t kUntouched = 0x00ABCDEF;
    Columns();
    HDC screen = ScreenDC();
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kW + 8, 1);
    SelectObject(memory, bitmap);
    HBRUSH marker = CreateSolidBrush(ToRef(kUntouched));
    const RECT all = R(0, 0, kW + 8, 1);
    for (int to = 1; to < kW; ++to) {
        FillRect(memory, &all, marker);
        ASSERT_TRUE(StretchBlt(memory, 3, 0, static_cast<int16_t>(to), 1, screen, 0, 0, kW, 1, SRCCOPY));
        for (int x = 0; x < kW + 8; ++x) {
            const bool inside = x >= 3 && x < 3 + to;
            const uint32_t want = inside ? static_cast<uint32_t>((x - 3) * kW / to + 1) : kUntouched;
            ASSERT_EQ(GetPixel(memory, static_cast<int16_t>(x), 0), ToRef(want)) << "onto " << to << ", column " << x;
        }
    }
    DeleteObject(marker);
    DeleteDC(memory);
    DeleteObject(bitmap);
    gdi_internal::DeleteScreenDC(screen);
}

TEST_F(StretchTest, RowsFollowTheSameRule) {
    Rows();
    HDC screen = ScreenDC();
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 4);
    SelectObject(memory, bitmap);
    StretchBlt(memory, 0, 0, 1, 4, screen, 0, 3, 1, 9, SRCCOPY);  // rows 3..11 onto 4
    const int want[] = {3, 5, 7, 9};                               // 3 + floor(i * 9 / 4)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetPixel(memory, 0, static_cast<int16_t>(i)), ToRef(static_cast<uint32_t>(want[i] + 1)));
}

TEST_F(StretchTest, BlackOnWhiteOnColourPixelsKeepsOnePixelAndCombinesNothing) {
    // Two source columns per destination column: white and black alternate. Combining the
    // dropped pixels would give black everywhere; keeping one gives the white ones.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) At(x, y) = x % 2 ? 0u : 0xFFFFFFu;
    HDC dc = ScreenDC();
    ASSERT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    StretchBlt(dc, 0, 20, 10, 1, dc, 0, 0, 20, 1, SRCCOPY);
    EXPECT_EQ(Row(20, 0xFFFFFF, 0, 10), "##########");
}

TEST_F(StretchTest, TheIntroZoomShrinksThePictureInPlace) {
    // One zoom frame at n = 32 on a 128 x 96 screen: the whole picture goes into the area 32
    // pixels further in, read as it was before the call.
    Attach(128, 96);
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    const int n = 32, W = 128, H = 96;
    StretchBlt(dc, n, n, W - 2 * n - 1, H - 2 * n - 1, dc, n - 32, n - 32, W - 2 * n + 63, H - 2 * n + 63, SRCCOPY);
    const int dw = W - 2 * n - 1, dh = H - 2 * n - 1, sw = W - 2 * n + 63, sh = H - 2 * n + 63;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t want = before[static_cast<size_t>(y * W + x)];
            if (x >= n && x < n + dw && y >= n && y < n + dh) {
                const int fx = (x - n) * sw / dw, fy = (y - n) * sh / dh;
                want = before[static_cast<size_t>(fy * W + fx)];
            }
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
}

TEST_F(StretchTest, EnlargingInPlaceReadsTheOriginalToo) {
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    StretchBlt(dc, 2, 2, 30, 24, dc, 5, 4, 10, 8, SRCCOPY);
    for (int y = 2; y < 26; ++y)
        for (int x = 2; x < 32; ++x)
            ASSERT_EQ(At(x, y), before[static_cast<size_t>((4 + (y - 2) * 8 / 24) * kW + 5 + (x - 2) * 10 / 30)]) << x << "," << y;
}

TEST_F(StretchTest, ZeroOrNegativeSizesDrawNothing) {
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    EXPECT_TRUE(StretchBlt(dc, 0, 0, -10, 10, dc, 5, 5, 10, 10, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 10, 0, dc, 5, 5, 10, 10, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 10, 10, dc, 5, 5, -10, 10, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 10, 10, dc, 5, 5, 10, 0, SRCCOPY));
    EXPECT_EQ(pixels_, before);
}

TEST_F(StretchTest, EqualSizesCopyLikeBitBlt) {
    Pattern();
    const std::vector<uint32_t> before = pixels_;
    HDC dc = ScreenDC();
    StretchBlt(dc, 1, 1, 10, 10, dc, 0, 0, 10, 10, SRCCOPY);
    EXPECT_EQ(At(1, 1), before[0]);
    EXPECT_EQ(At(10, 10), before[9 * kW + 9]);
}

}  // namespace
}  // namespace gdi_test
