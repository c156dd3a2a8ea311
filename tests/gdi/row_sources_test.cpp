// Copies from a bitmap leave unread the screen rows they put there before: whatever changed the
// bitmap or the screen in between must still show after the next copy, and what was skipped
// must not be presented again.
#include <functional>

#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

constexpr uint32_t kSourceInk = 0x00ABCDEF, kBitmapInk = 0x00FF0000, kScreenInk = 0x0000FF00;
constexpr int kW = 40, kH = 30;  // the fixture's screen

struct Between {
    const char* name;
    // Runs between two equal copies of rows 4..12 of the bitmap selected in `memory` to the
    // screen; returns the bitmap the second copy reads (selected in `memory`).
    std::function<void(HDC screen, HDC memory, HBITMAP& bitmap)> step;
    uint32_t expected;  // at (5, 6) after the second copy
};

void PrintTo(const Between& b, std::ostream* os) { *os << b.name; }

void Paint(HDC dc, int l, int t, int r, int b, uint32_t ink) {
    HBRUSH brush = CreateSolidBrush(ToRef(ink));
    const RECT rect = R(l, t, r, b);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A screen context and a memory context holding a screen-sized bitmap of kSourceInk.
class KnownRowsTest : public GdiTest, public ::testing::WithParamInterface<Between> {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        screen_dc_ = ScreenDC();
        memory_ = CreateCompatibleDC(0);
        bitmap_ = CreateCompatibleBitmap(memory_, kW, kH);
        original_ = SelectObject(memory_, bitmap_);
        Paint(memory_, 0, 0, kW, kH, kSourceInk);
    }
    void TearDown() override {
        SelectObject(memory_, original_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
        GdiTest::TearDown();
    }
    HDC screen_dc_ = 0, memory_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ original_ = 0;
};

TEST_P(KnownRowsTest, ASecondCopyShowsWhatChangedInBetween) {
    HDC screen = screen_dc_, memory = memory_;
    ASSERT_TRUE(BitBlt(screen, 0, 4, kW, 8, memory, 0, 4, SRCCOPY));
    ASSERT_EQ(At(5, 6), kSourceInk);
    std::vector<RECT> damage;
    gdi_internal::TakeDamage(damage);

    GetParam().step(screen, memory, bitmap_);
    ASSERT_TRUE(BitBlt(screen, 0, 4, kW, 8, memory, 0, 4, SRCCOPY));
    EXPECT_EQ(At(5, 6), GetParam().expected);
    for (int y = 4; y < 12; ++y) EXPECT_EQ(Row(y, GetParam().expected), std::string(kW, '#')) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KnownRowsTest,
    ::testing::Values(
        Between{"Nothing", [](HDC, HDC, HBITMAP&) {}, kSourceInk},
        Between{"ScreenDrawnOn", [](HDC screen, HDC, HBITMAP&) { Paint(screen, 0, 0, kW, kH, kScreenInk); }, kSourceInk},
        Between{"BitmapDrawnOn", [](HDC, HDC memory, HBITMAP&) { Paint(memory, 0, 0, kW, kH, kBitmapInk); }, kBitmapInk},
        Between{"BitmapReplaced",
                [](HDC, HDC memory, HBITMAP& bitmap) {
                    // A new bitmap may take the freed one's memory: its pixels are its own.
                    HBITMAP fresh = CreateCompatibleBitmap(memory, kW, kH);
                    SelectObject(memory, fresh);
                    DeleteObject(bitmap);
                    bitmap = fresh;
                    Paint(memory, 0, 0, kW, kH, kBitmapInk);
                },
                kBitmapInk},
        Between{"ScreenCopiedOnItself",
                [](HDC screen, HDC, HBITMAP&) {
                    Paint(screen, 0, 20, kW, kH, kScreenInk);
                    BitBlt(screen, 0, 0, kW, 20, screen, 0, 10, SRCCOPY);
                },
                kSourceInk}),
    [](const ::testing::TestParamInfo<Between>& info) { return std::string(info.param.name); });

TEST_F(KnownRowsTest, RowsCopiedFromElsewhereInTheBitmapAreCopied) {
    HDC screen = screen_dc_, memory = memory_;
    Paint(memory, 0, 10, kW, kH, kBitmapInk);
    ASSERT_TRUE(BitBlt(screen, 0, 0, kW, 10, memory, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(screen, 0, 0, kW, 10, memory, 0, 10, SRCCOPY));  // the same rows, other source rows
    EXPECT_EQ(Row(3, kBitmapInk), std::string(kW, '#'));
    ASSERT_TRUE(BitBlt(screen, 2, 0, kW - 2, 10, memory, 0, 10, SRCCOPY));  // and shifted sideways
    EXPECT_EQ(At(1, 3), kBitmapInk);
    EXPECT_EQ(At(2, 3), kBitmapInk);
}

TEST_F(KnownRowsTest, ARowLeftUnreadIsNotPresentedAgain) {
    HDC screen = screen_dc_, memory = memory_;
    std::vector<RECT> damage;
    ASSERT_TRUE(BitBlt(screen, 0, 4, kW, 8, memory, 0, 4, SRCCOPY));
    gdi_internal::TakeDamage(damage);
    ASSERT_FALSE(damage.empty());
    // The band's next step: the same rows and four more below.
    ASSERT_TRUE(BitBlt(screen, 0, 8, kW, 8, memory, 0, 8, SRCCOPY));
    gdi_internal::TakeDamage(damage);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].top, 12);
    EXPECT_EQ(damage[0].bottom, 16);
}

}  // namespace
}  // namespace gdi_test
