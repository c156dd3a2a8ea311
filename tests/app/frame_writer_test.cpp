// The recording's writer: files byte for byte as WritePng writes them, each frame as the screen
// was when it was added, in order; a frame that cannot be written stops the ones after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/frame_writer.h"
#include "platform/png/png_io.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using win::backend::Surface;

class FrameWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/korvane-frames-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A picture that differs in every frame, with rows wider than the screen (a stride).
    static void Draw(std::vector<uint32_t>& px, int w, int h, int stride, uint32_t frame) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * stride + x] = (frame * 0x10101u + static_cast<uint32_t>(x * 7 + y * 13) * 0x3F1u) & 0xFFFFFF;
    }

    std::string dir_;
};

TEST_F(FrameWriterTest, FilesAreThoseOfWritePngAndShowTheScreenAsItWasWhenAdded) {
    // Widths that do and do not split into groups of four pixels.
    for (int w : {37, 64}) {
        SCOPED_TRACE(w);
        const int h = 23, stride = w + 5;
        std::vector<uint32_t> px(static_cast<size_t>(stride) * h);
        const Surface screen{w, h, stride, px.data()};
        fs::create_directories(Path("rec"));
        fs::create_directories(Path("ref"));
        {
            FrameWriter writer(Path("rec"), 3);
            for (uint32_t n = 1; n <= 12; ++n) {
                Draw(px, w, h, stride, n);
                std::string error;
                ASSERT_TRUE(win::backend::WritePng(Path("ref/" + std::to_string(n)), screen, error)) << error;
                writer.Add(n, screen);
                Draw(px, w, h, stride, 1000 + n);  // the next tick changes the screen at once
            }
            EXPECT_EQ(writer.Finish(), "");
        }
        for (uint32_t n = 1; n <= 12; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "rec/frame-%05u.png", n);
            EXPECT_EQ(Bytes(Path(name)), Bytes(Path("ref/" + std::to_string(n)))) << name;
        }
        fs::remove_all(Path("rec"));
        fs::remove_all(Path("ref"));
    }
}

TEST_F(FrameWriterTest, AFrameThatCannotBeWrittenIsNamedAndNoneAfterItIsWritten) {
    fs::create_directories(Path("frame-00003.png"));  // a folder where the third frame goes
    std::vector<uint32_t> px(16 * 16, 0x336699);
    const Surface screen{16, 16, 16, px.data()};
    FrameWriter writer(dir_, 4);
    for (uint32_t n = 1; n <= 8; ++n) writer.Add(n, screen);
    const std::string error = writer.Finish();
    EXPECT_EQ(error.rfind("cannot write " + Path("frame-00003.png") + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(Path("frame-00002.png")));
    for (const char* later : {"frame-00004.png", "frame-00008.png"}) EXPECT_FALSE(fs::exists(Path(later))) << later;
    EXPECT_EQ(writer.Error(), error);
}

TEST(FrameWriterLimits, FramesInFlightAreOneAWorkerAndOneMoreWithinTheMemoryBudget) {
    struct Case {
        size_t bytes;
        unsigned cores;
        size_t inFlight;
    };
    const Case cases[] = {
        {1920 * 1080 * 4, 4, 5},     // one a core and the one being taken
        {1920 * 1080 * 4, 1, 2},
        {3840 * 2160 * 4, 15, 8},    // memory caps it: 256 MiB of 4K screens
        {size_t{1} << 30, 15, 2},    // two always fit
        {0, 3, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameWriter::FramesInFlight(c.bytes, c.cores), c.inFlight) << c.bytes << " bytes, " << c.cores << " cores";
}

}  // namespace
}  // namespace app
