// The record of changed screen rectangles that the window manager presents.
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

bool Inside(const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// True when every pixel of `r` lies in some rectangle of `rects`.
bool Covered(const std::vector<RECT>& rects, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            bool in = false;
            for (const RECT& d : rects) in = in || (x >= d.left && x < d.right && y >= d.top && y < d.bottom);
            if (!in) return false;
        }
    return true;
}

class DamageTest : public GdiTest {
protected:
    void SetUp() override { Attach(64, 96); }
    std::vector<RECT> Take() {
        std::vector<RECT> out;
        gdi_internal::TakeDamage(out);
        return out;
    }
    // A memory context holding a w x h copy of the screen, as the saver's snapshot does.
    HDC Snapshot(HDC screen, int16_t w, int16_t h) {
        HDC memory = CreateCompatibleDC(screen);
        SelectObject(memory, CreateCompatibleBitmap(screen, w, h));
        BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        return memory;
    }
};

TEST_F(DamageTest, ABandStepDamagesOnlyTheBandAndItsStrip) {
    HDC screen = ScreenDC();
    HDC memory = Snapshot(screen, 65, 97);
    RECT all = R(0, 0, 64, 96);
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));  // the band's rows differ
    Take();

    // The band moves from row 5 to row 10: copy rows 10..41 (one column wider than the screen),
    // then black out rows 5..9.
    BitBlt(screen, 0, 10, 65, 32, memory, 0, 10, SRCCOPY);
    RECT strip = R(0, 5, 64, 10);
    FillRect(screen, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const std::vector<RECT> damage = Take();
    ASSERT_FALSE(damage.empty());
    const RECT band = R(0, 10, 64, 42);
    // The two touch: they may come as one rectangle, never as more than the rows they cover.
    for (const RECT& d : damage) EXPECT_TRUE(Inside(d, R(0, 5, 64, 42))) << d.left << "," << d.top << "," << d.right << "," << d.bottom;
    EXPECT_TRUE(Covered(damage, band));
    EXPECT_TRUE(Covered(damage, strip));
    EXPECT_TRUE(Take().empty());  // taken once
}

TEST_F(DamageTest, DrawingInMemoryDamagesNothing) {
    HDC memory = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 10, 10);
    SelectObject(memory, bitmap);
    Rectangle(memory, 0, 0, 10, 10);
    RECT r = R(0, 0, 5, 5);
    InvertRect(memory, &r);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DamageTest, DamageIsCutToTheClipAndTheScreen) {
    HDC dc = ScreenDC({R(10, 10, 30, 30)}, POINT{10, 10});
    Rectangle(dc, -50, -50, 500, 500);
    const std::vector<RECT> damage = Take();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_TRUE(Inside(damage[0], R(10, 10, 30, 30)));
    EXPECT_TRUE(Covered(damage, R(10, 10, 30, 30)));

    RECT r = R(-100, -100, 1000, 1000);
    gdi_internal::AddDamage(r);
    const std::vector<RECT> all = Take();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].left, 0);
    EXPECT_EQ(all[0].right, 64);
    EXPECT_EQ(all[0].bottom, 96);
}

TEST_F(DamageTest, NothingDrawnNothingDamaged) {
    HDC dc = ScreenDC({R(0, 0, 10, 10)});
    Rectangle(dc, 20, 20, 30, 30);  // wholly outside the clip
    Rectangle(dc, 5, 5, 5, 8);      // empty
    BitBlt(dc, 0, 0, 0, 0, dc, 1, 1, SRCCOPY);
    EXPECT_TRUE(Take().empty());
}

// Only what differs is recorded: pixels written with the value they hold present nothing, and a
// piece that changes within a larger area presents that piece.
TEST_F(DamageTest, WritingWhatIsThereDamagesNothing) {
    HDC screen = ScreenDC();
    HDC memory = Snapshot(screen, 64, 96);
    Take();
    BitBlt(screen, 0, 0, 64, 96, memory, 0, 0, SRCCOPY);
    EXPECT_TRUE(Take().empty());
    RECT all = R(0, 0, 64, 96);
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Take();
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(Take().empty());

    SetPixel(memory, 40, 50, RGB(9, 9, 9));  // the snapshot now differs from the black screen
    BitBlt(memory, 0, 0, 64, 96, screen, 0, 0, SRCCOPY);
    SetPixel(memory, 40, 50, RGB(9, 9, 9));
    Take();
    BitBlt(screen, 0, 0, 64, 96, memory, 0, 0, SRCCOPY);
    const std::vector<RECT> damage = Take();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_TRUE(Covered(damage, R(40, 50, 41, 51)));
    EXPECT_TRUE(Inside(damage[0], R(24, 50, 57, 51)));  // the row's piece, joined at most kJoin wide
}

// A hollow outline presents its edges, not what they enclose, also past the record's limit:
// nested outlines merge with their neighbours, not into one box.
TEST_F(DamageTest, NestedOutlinesPresentTheirEdges) {
    Attach(400, 300);
    HDC dc = ScreenDC();
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Take();
    int64_t outlines = 0;
    for (int i = 0; i < 100; ++i) {
        Rectangle(dc, static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(400 - i),
                  static_cast<int16_t>(300 - i));
        outlines += 2 * (400 - 2 * i) + 2 * (300 - 2 * i - 2);
    }
    const std::vector<RECT> damage = Take();
    int64_t area = 0;
    for (const RECT& d : damage) area += int64_t{d.right - d.left} * (d.bottom - d.top);
    EXPECT_LE(damage.size(), 512u);
    EXPECT_LE(area, outlines + outlines / 4);
    for (int i = 0; i < 100; i += 7) {
        ASSERT_TRUE(Covered(damage, R(i, i, 400 - i, i + 1)));
        ASSERT_TRUE(Covered(damage, R(i, i, i + 1, 300 - i)));
    }
    EXPECT_FALSE(Covered(damage, R(150, 120, 151, 121)));  // inside the innermost
}

// Past what is presented at once the record joins rectangles, and past what it holds it joins
// them while they are drawn: every changed pixel stays covered either way.
TEST_F(DamageTest, ManySmallChangesStayCoveredWhenMerged) {
    for (const int count : {1000, 5000}) {
        SCOPED_TRACE(count);
        HDC dc = ScreenDC();
        Take();
        std::vector<RECT> drawn;
        for (int i = 0; i < count; ++i) {
            const int x = (i * 7) % 61, y = (i * 13) % 89;  // all different pixels up to 61 * 89
            SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), RGB(1, 2, count % 256));
            drawn.push_back(R(x, y, x + 1, y + 1));
        }
        const std::vector<RECT> damage = Take();
        EXPECT_LE(damage.size(), 512u);
        for (const RECT& r : drawn) ASSERT_TRUE(Covered(damage, r));
    }
}

// A shrink of the screen onto itself (the zoom) writes only what differs: its pixels are those of
// the same shrink in memory, and every pixel it changed is presented, none of a flat area it left.
TEST_F(DamageTest, AShrinkInPlaceDamagesWhatItChanged) {
    HDC screen = ScreenDC();
    RECT all = R(0, 0, 64, 96);
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 40; y < 90; ++y)
        for (int x = 3; x < 60; x += 1 + (y % 3)) SetPixel(screen, static_cast<int16_t>(x), static_cast<int16_t>(y), RGB(x * 4, y, 7));
    HDC memory = Snapshot(screen, 64, 96);
    HDC before = Snapshot(screen, 64, 96);
    Take();
    StretchBlt(screen, 5, 5, 50, 80, screen, 2, 3, 58, 90, SRCCOPY);
    StretchBlt(memory, 5, 5, 50, 80, memory, 2, 3, 58, 90, SRCCOPY);
    const std::vector<RECT> damage = Take();
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) {
            const COLORREF now = GetPixel(screen, static_cast<int16_t>(x), static_cast<int16_t>(y));
            ASSERT_EQ(now, GetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y))) << x << "," << y;
            if (now != GetPixel(before, static_cast<int16_t>(x), static_cast<int16_t>(y))) {
                ASSERT_TRUE(Covered(damage, R(x, y, x + 1, y + 1))) << x << "," << y;
            }
        }
}

}  // namespace
}  // namespace gdi_test
