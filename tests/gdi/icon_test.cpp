// Icons: the system set, the module's own icon from the resource table, drawing with transparency.
#include "module/resources/resources.h"
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

using IconTest = GdiTest;

// Instance 0 selects the system set. A repeated load must return the handle of the first one, and
// different identifiers must not share a handle.
TEST_F(IconTest, SystemIconsLoadWithNoInstance) {
    for (uint16_t id : {IDI_HAND, IDI_EXCLAMATION, IDI_QUESTION}) {
        const HICON icon = LoadIcon(0, id);
        EXPECT_NE(icon, 0) << id;
        EXPECT_EQ(LoadIcon(0, id), icon) << "loaded once";
    }
    EXPECT_NE(LoadIcon(0, IDI_HAND), LoadIcon(0, IDI_EXCLAMATION));
    EXPECT_EQ(LoadIcon(0, 0x7F77), 0);
    EXPECT_EQ(LoadIcon(0, resources::kIconId), 0);  // the system has no icon 100
}

// The first expectation needs an empty icon table, so it has to stay ahead of InstallIcons.
// Instance 1 then reaches the installed table, which instance 0 does not, and an identifier that
// is not in it gives 0.
TEST_F(IconTest, TheModuleIconComesFromTheResourceTable) {
    EXPECT_EQ(LoadIcon(1, resources::kIconId), 0);  // nothing installed yet
    resources::InstallIcons();
    ASSERT_NE(port::FindIcon(resources::kIconId), nullptr);
    EXPECT_EQ(port::FindIcon(99), nullptr);
    const HICON icon = LoadIcon(1, resources::kIconId);
    EXPECT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(1, 101), 0);
}

TEST_F(IconTest, TheModuleIconIsAFullPictureInTheSixteenColours) {
    resources::InstallIcons();
    const port::IconTemplate* t = port::FindIcon(resources::kIconId);
    ASSERT_NE(t, nullptr);
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        ASSERT_NE(t->rows[y], nullptr);
        ASSERT_EQ(std::string(t->rows[y]).size(), 32u) << "row " << y;
        for (char c : std::string(t->rows[y])) {
            // Stricter than IconArgb, which also reads lower-case digits: the module's picture
            // must keep to upper case and '.'.
            EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
            opaque += c != '.';
        }
    }
    // More than 512 of the 1024 pixels.
    EXPECT_GT(opaque, 32 * 32 / 2);
}

TEST_F(IconTest, DrawIconPaintsOpaquePixelsAndLeavesTransparentOnes) {
    // Static, so the pointers handed to SetIcons stay valid after the test body returns. The 30
    // rows without an initialiser are null.
    static const char* const kRows[32] = {
        "0123456789ABCDEF................", "F..............................."};
    static const port::IconTemplate kIcons[] = {{7, kRows}};
    port::SetIcons(kIcons, 1);
    const HICON icon = LoadIcon(1, 7);
    ASSERT_NE(icon, 0);
    HDC dc = ScreenDC();
    ASSERT_TRUE(DrawIcon(dc, 2, 3, icon));
    const uint32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                  0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Drawn at (2, 3), digit i of row 0 lands on x = 2 + i. Digit 0 must really paint black, which
    // differs from the background.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(At(2 + i, 3), palette[i]) << i;
    EXPECT_EQ(At(18, 3), kBackground);
    EXPECT_EQ(At(2, 4), 0xFFFFFFu);
    EXPECT_EQ(At(3, 4), kBackground);
    // Missing rows are transparent: only 17 pixels changed.
    EXPECT_EQ(Count(kBackground), kW * kH - 17);
}

TEST_F(IconTest, DrawIconIsClipped) {
    HDC dc = ScreenDC({R(0, 0, 10, 10)});
    // A 32 x 32 icon placed at (-16, -16) would reach pixel 15 both ways, so it is cut by the
    // screen's edge on one side and by the clip at 10 on the other.
    EXPECT_TRUE(DrawIcon(dc, -16, -16, LoadIcon(0, IDI_EXCLAMATION)));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (x >= 10 || y >= 10) {
                ASSERT_EQ(At(x, y), kBackground) << x << "," << y;
            }
    EXPECT_FALSE(DrawIcon(dc, 0, 0, 0));
}

TEST_F(IconTest, SystemIconsShowTheirColours) {
    HDC dc = ScreenDC();
    DrawIcon(dc, 0, 0, LoadIcon(0, IDI_HAND));
    // The screen is only 30 rows high, so the icon's last rows are cut off and the counts are
    // lower bounds.
    EXPECT_GT(Count(0xFF0000), 200);  // a red disc
    EXPECT_GT(Count(0xFFFFFF), 20);   // with a white cross
    EXPECT_EQ(At(0, 0), kBackground); // and transparent corners
}

}  // namespace
}  // namespace gdi_test
