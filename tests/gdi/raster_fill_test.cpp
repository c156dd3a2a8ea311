// Fill over lengths and alignments on both sides of its long-row path: every pixel asked for
// takes the value, and none beside them changes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/raster.h"

namespace {

TEST(RasterFill, EveryLengthAndAlignmentFillsExactlyItsPixels) {
    constexpr uint32_t kGuard = 0x00ABCDEF, kValue = 0x00123456;
    for (int n : {0, 1, 3, 4, 5, 17, 1000, 1023, 1024, 1025, 1027, 1031, 2048, 3840, 4099})
        for (int offset = 0; offset < 8; ++offset) {
            std::vector<uint32_t> buffer(static_cast<size_t>(n) + 24, kGuard);
            win::gdi::raster::Fill(buffer.data() + 8 + offset, n, kValue);
            for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
                const bool inside = i >= 8 + offset && i < 8 + offset + n;
                ASSERT_EQ(buffer[static_cast<size_t>(i)], inside ? kValue : kGuard)
                    << "n " << n << " offset " << offset << " pixel " << i;
            }
        }
}

}  // namespace
