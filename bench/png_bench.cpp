// One recorded frame at 1920 x 1080, in its parts: the screen turned into the file's RGB rows,
// and those rows encoded as the PNG file (libpng and zlib). The recording's workers each do both
// for one frame at a time; the run's own thread only copies the screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/backend/png_io.h"
#include "platform/backend/test_picture.h"

namespace {

using win::backend::Surface;

struct Frame {
    Frame() : pixels(static_cast<size_t>(kW) * kH), rgb(pixels.size() * 3) {
        Surface s{kW, kH, kW, pixels.data()};
        win::backend::DrawTestPicture(s);  // what an unattended recording starts from
    }
    static constexpr int kW = 1920, kH = 1080;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> rgb;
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

void BM_FrameToRgb(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        win::backend::ToRgb(Surface{Frame::kW, Frame::kH, Frame::kW, f.pixels.data()}, f.rgb.data());
        benchmark::DoNotOptimize(f.rgb.data());
    }
}
BENCHMARK(BM_FrameToRgb)->Unit(benchmark::kMillisecond);

void BM_FrameEncode(benchmark::State& state) {
    Frame f;
    win::backend::ToRgb(Surface{Frame::kW, Frame::kH, Frame::kW, f.pixels.data()}, f.rgb.data());
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        if (!win::backend::EncodePng(f.rgb.data(), Frame::kW, Frame::kH, png, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_FrameEncode)->Unit(benchmark::kMillisecond);

}  // namespace
