// Room for a recording: how many bytes a run's frames may take against the free space.
#include <gtest/gtest.h>

#include "app/record_space.h"
#include "platform/png/png_io.h"

namespace app {
namespace {

// Checks whether a number of frames fits into a given free space, and whether the space of a real
// folder can be read. The first test passes the free bytes in, so its limits are exact to one
// byte; the second leaves the folder to be looked up. In both, an empty result means there is room
// and a text is the refusal.
TEST(RecordSpace, FramesMustFitIntoTheFreeSpaceAtTheirLargest) {
    const uint64_t one = win::backend::PngSizeAtMost(640, 480);
    const struct {
        uint64_t frames;
        int width, height;
        uint64_t freeBytes;
        bool fits;
    } cases[] = {
        {0, 640, 480, 0, true},
        {1, 640, 480, one, true},
        {1, 640, 480, one - 1, false},
        {160, 640, 480, 160 * one, true},
        {160, 640, 480, 160 * one - 1, false},
        {UINT64_MAX, 1, 1, UINT64_MAX - 1, false},  // no product wraps to something small
        {1ull << 40, 16384, 16384, UINT64_MAX - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.freeBytes) + " bytes free");
        EXPECT_EQ(RoomProblem("f", c.frames, c.width, c.height, c.freeBytes).empty(), c.fits);
    }
    // The need is rounded up to whole megabytes by adding 999999 before dividing by 1000000, while
    // 5000000 free bytes read as 5 MB.
    EXPECT_EQ(RoomProblem("frames", 1000, 640, 480, 5000000),
              "--record: 1000 frames of 640x480 may need " + std::to_string((1000 * one + 999999) / 1000000) +
                  " MB, but frames has 5 MB free (ask for fewer --ticks, a smaller --size, or another folder)");
}

TEST(RecordSpace, AFolderWhoseSpaceCannotBeReadIsNamed) {
    EXPECT_EQ(RecordRoomProblem("/no/such/folder", 1, 1, 1),
              "--record: cannot read the free space of /no/such/folder: No such file or directory");
    EXPECT_EQ(RecordRoomProblem("/tmp", 1, 1, 1), "") << "a frame of one pixel fits";
}

}  // namespace
}  // namespace app
