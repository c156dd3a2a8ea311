// Times an operation beside a memcpy that moves as many bytes (reads plus writes), in the same
// iterations, and reports "ratio" (operation over memcpy) and, when a plain-loop version of the
// operation is given, "ratio_rows" (operation over that loop). The memcpy copies half the
// total, since it reads and writes each byte once, between two buffers of that size, which stay
// in the cache.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

template <class Op, class Rows>
void RunBesideMemcpy(benchmark::State& state, size_t bytes, Op op, Rows rows, bool haveRows) {
    using Clock = std::chrono::steady_clock;
    const size_t half = bytes / 2;
    std::vector<uint8_t> from(half, 1), to(half, 2);
    double opTime = 0, copyTime = 0, rowsTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        op();
        const auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), half);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        rows();
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        opTime += std::chrono::duration<double>(t1 - t0).count();
        copyTime += std::chrono::duration<double>(t2 - t1).count();
        rowsTime += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio"] = copyTime > 0 ? opTime / copyTime : 0;
    if (haveRows && rowsTime > 0) state.counters["ratio_rows"] = opTime / rowsTime;
    state.counters["memcpy_us"] = benchmark::Counter(copyTime * 1e6 / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

template <class Op>
void RunBesideMemcpy(benchmark::State& state, size_t bytes, Op op) {
    RunBesideMemcpy(state, bytes, op, [] {}, false);
}

// The screen sizes every drawing benchmark runs at, as its "size" argument 0, 1, 2.
struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

inline Size SizeOf(const benchmark::State& state) { return kSizes[state.range(0)]; }

inline void Sizes(benchmark::internal::Benchmark* bm) {
    bm->ArgName("size")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// The row length, in pixels, of the saver's snapshot of a screen w pixels wide: one column more,
// padded to whole cache lines as the drawing layer lays out its bitmaps.
inline int SnapshotStride(int w) { return (w + 1 + 15) / 16 * 16; }

// The pixels of the 1-pixel outline along the inside of a w x h rectangle.
inline int64_t OutlinePixels(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return 0;
    return w == 1 || h == 1 ? w * h : 2 * (w + h) - 4;
}

}  // namespace bench
