// Both fills over lengths and alignments on both sides of their paths (black through the byte
// fill, other colours through the vector loop, long rows past the cache): every pixel asked for
// takes the value, and none beside them changes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/raster.h"

namespace {

TEST(RasterFill, EveryLengthAndAlignmentFillsExactlyItsPixels) {
    constexpr uint32_t kGuard = 0x00ABCDEF;
    const struct {
        const char* name;
        void (*fill)(uint32_t*, int, uint32_t);
    } fills[] = {{"cached", win::gdi::raster::Fill}, {"streamed", win::gdi::raster::FillStreamed}};
    for (const auto& f : fills)
        for (uint32_t value : {0x00000000u, 0x00123456u, 0x00FFFFFFu})
            for (int n : {0, 1, 3, 4, 5, 15, 16, 17, 33, 1000, 1023, 1024, 1025, 1027, 1031, 2048, 3840, 4099})
                for (int offset = 0; offset < 8; ++offset) {
                    std::vector<uint32_t> buffer(static_cast<size_t>(n) + 24, kGuard);
                    f.fill(buffer.data() + 8 + offset, n, value);
                    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
                        const bool inside = i >= 8 + offset && i < 8 + offset + n;
                        ASSERT_EQ(buffer[static_cast<size_t>(i)], inside ? value : kGuard)
                            << f.name << " value " << value << " n " << n << " offset " << offset << " pixel " << i;
                    }
                }
}

}  // namespace
