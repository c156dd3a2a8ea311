// The module icon as a window icon: every standard colour opaque, transparent pixels clear, and
// short rows and a missing picture leave the rest transparent.
#include <gtest/gtest.h>

#include "platform/gdi/icon_argb.h"
#include "module/resources/resources.h"

namespace win::backend {
namespace {

// The array's index is the digit's value, in either case: '9' and 'A' select entries 9 and 10.
TEST(IconArgb, DigitsAreTheStandardColoursOpaque) {
    const char* rows[32] = {"0123456789ABCDEF", "abcdef.", nullptr};
    // Rows 2 to 31 become empty strings in place of the nulls the initialiser left, so this
    // picture exercises short rows and not missing ones.
    for (int i = 2; i < 32; ++i) rows[i] = "";
    const std::vector<uint32_t> px = IconArgb(rows);
    ASSERT_EQ(px.size(), 32u * 32u);
    const uint32_t expected[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                   0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                   0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], expected[i]) << "digit " << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ(px[i], 0u) << "after a short row";
    // Pixels lie row by row, 32 to a row, so px[32 + i] is column i of row 1, where 'a' must give
    // entry 10.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(px[32 + i], expected[10 + i]) << "lower-case digit " << i;
    EXPECT_EQ(px[32 + 6], 0u) << "'.' is transparent";
    EXPECT_EQ(px[32 * 5 + 5], 0u) << "an empty row";
}

TEST(IconArgb, AMissingPictureIsAllTransparent) {
    const std::vector<uint32_t> px = IconArgb(nullptr);
    ASSERT_EQ(px.size(), 32u * 32u);
    for (uint32_t p : px) EXPECT_EQ(p, 0u);
}

TEST(IconArgb, TheModuleIconHasBothKinds) {
    // The table has to be filled before the lookup, whose result is dereferenced below.
    resources::InstallIcons();
    const port::IconTemplate* icon = port::FindIcon(resources::kIconId);
    ASSERT_NE(icon, nullptr);
    const std::vector<uint32_t> px = IconArgb(icon->rows);
    EXPECT_EQ(px[0], 0u) << "corner transparent";
    // Row 2, column 1.
    EXPECT_EQ(px[32 * 2 + 1], 0xFFFFFFFFu) << "the monitor's white frame";
}

}  // namespace
}  // namespace win::backend
