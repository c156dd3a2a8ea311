// The built-in desktop picture: filled everywhere, varied, and the same every time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/backend/headless/test_picture.h"

namespace win::backend {
namespace {

// The buffer starts as all ones, so a pixel the drawing skips stays recognisable; stride counts
// pixels, not bytes.
std::vector<uint32_t> Draw(int w, int h, int stride) {
    std::vector<uint32_t> px(static_cast<size_t>(stride) * h, 0xFFFFFFFFu);
    DrawTestPicture(Surface{w, h, stride, px.data()});
    return px;
}

TEST(TestPicture, CoversEverySizeWithXrgbPixelsAndLeavesThePaddingAlone) {
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {3, 2}, {17, 5}, {640, 480}, {1366, 768}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Three spare pixels end each row, so a 1x1 picture has a stride of 4 and taking width for
        // stride shows.
        int stride = w + 3;
        auto px = Draw(w, h, stride);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < stride; ++x) {
                uint32_t p = px[static_cast<size_t>(y) * stride + x];
                // A skipped pixel would still have 0xFF in its top byte, so this one check proves
                // both coverage and a clear top byte.
                if (x < w) ASSERT_EQ(p & 0xFF000000u, 0u) << x << "," << y;
                else ASSERT_EQ(p, 0xFFFFFFFFu) << "padding written at " << x << "," << y;
            }
        }
    }
}

TEST(TestPicture, IsColourfulAndDetailed) {
    // Stride equals width here, so no padding adds its fill value to the colours counted.
    auto px = Draw(640, 480, 640);
    std::set<uint32_t> colours(px.begin(), px.end());
    EXPECT_GT(colours.size(), 200u);
    // Detail in every band of rows, so that a scanning band always shows something.
    for (int band = 0; band < 480; band += 32) {
        // The last of the 15 bands starts at row 448 and ends exactly at the buffer's end.
        std::set<uint32_t> inBand(px.begin() + band * 640, px.begin() + (band + 32) * 640);
        EXPECT_GT(inBand.size(), 20u) << "rows " << band;
    }
}

TEST(TestPicture, IsTheSameEveryTime) {
    EXPECT_EQ(Draw(800, 600, 800), Draw(800, 600, 800));
}

}  // namespace
}  // namespace win::backend
