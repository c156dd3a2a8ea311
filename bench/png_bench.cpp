// One recorded frame at 1920 x 1080, in its parts: the copy of the screen, and the copy encoded
// as the PNG file (filtered rows, zlib). The recording's workers each encode one frame at a time;
// the run's own thread only copies the screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/backend/headless/test_picture.h"
#include "platform/png/png_io.h"

namespace {

using win::backend::Surface;

struct Frame {
    Frame() : pixels(static_cast<size_t>(kW) * kH) {
        Surface s{kW, kH, kW, pixels.data()};
        win::backend::DrawTestPicture(s);  // what an unattended recording starts from
    }
    static constexpr int kW = 1920, kH = 1080;
    std::vector<uint32_t> pixels;
};

void BM_FrameCopy(benchmark::State& state) {
    Frame f;
    std::vector<uint32_t> copy(f.pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), f.pixels.data(), f.pixels.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

void BM_FrameEncode(benchmark::State& state) {
    Frame f;
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        if (!win::backend::EncodePng(Surface{Frame::kW, Frame::kH, Frame::kW, f.pixels.data()}, png, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_FrameEncode)->Unit(benchmark::kMillisecond);

}  // namespace
