// Each intro kind's tick and the band's step, beside a memcpy of as many bytes as the tick reads
// and writes, in the same process. "ratio" is tick time over the time of that memcpy on buffers
// that stay in the cache, "ratio_cold" over the same memcpy walking through screen-sized buffers;
// for the band, "ratio_rows" over copying its very rows between buffers shaped like the snapshot
// and the screen. "allocs" is the number of operator new calls per tick.
//
// The bytes of a tick come from a model of what it touches (4 bytes a pixel; a copy reads and
// writes, a fill or outline only writes, AND and XOR also read the destination); the random
// kinds' sizes come from a second generator that follows the saver's own draws.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/beside_memcpy.h"
#include "module/host/host.h"
#include "module/common/module_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"

namespace {
size_t g_allocations = 0;
}

// The counting allocator hands out malloc's memory and takes it back with free; the compiler
// cannot see that new and delete here are that pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using bench::OutlinePixels;
using Clock = std::chrono::steady_clock;
constexpr uint32_t kSeed = 1;

// The platform's generator, followed step by step so the model knows each square's size.
struct FollowingGenerator {
    uint32_t next = kSeed;
    int Draw() {
        next = next * 1103515245u + 12345u;
        return static_cast<int>((next / 65536u) % 32768u);
    }
};

// Bytes that a drawing tick of `kind` read and wrote, from the state before it.
int64_t DrawingTickBytes(int kind, int16_t n, WORD wipeStarted, int64_t W, int64_t H, FollowingGenerator& g) {
    const int64_t shorter = std::min(W, H);
    auto square = [&] { return std::min<int64_t>(g.Draw() % 65 + 64, shorter); };
    switch (kind) {
    case 0:
        return 4 * OutlinePixels(W - 2 * n, H - 2 * n);
    case 1: {
        int64_t pixels = 0;
        for (int64_t i = n; W - i >= i && H - i >= i; i += 32) pixels += OutlinePixels(W - 2 * i, H - 2 * i);
        return 4 * pixels;
    }
    case 2: {
        const int64_t s = square();
        g.Draw(), g.Draw();
        return 4 * s * s;
    }
    case 3:
    case 4: {
        const int64_t p = wipeStarted ? n : (kind == 3 ? 0 : H);
        const int64_t moved = std::max<int64_t>(0, kind == 3 ? H - p - 4 : p - 4);
        return 8 * W * moved + 4 * W * 4;
    }
    case 5:
    case 6: {
        const int64_t p = wipeStarted ? n : (kind == 5 ? 0 : W);
        const int64_t moved = std::max<int64_t>(0, kind == 5 ? W - p - 8 : p - 8);
        return 8 * H * moved + 4 * H * 8;
    }
    case 7:
    case 8:
    case 9:
    case 10: {
        const int64_t s = square();
        for (int i = 0; i < 4; ++i) g.Draw();
        return (kind == 8 || kind == 9 ? 12 : 8) * s * s;
    }
    case 11: {
        const int64_t m = n + 32;
        int64_t rings = 0;
        for (int64_t i = m - 32; i < m; ++i) rings += OutlinePixels(W - 2 * i, H - 2 * i);
        return 4 * ((W - 2 * m + 63) * (H - 2 * m + 63) + (W - 2 * m - 1) * (H - 2 * m - 1) + rings);
    }
    case 12: {
        const int64_t d = g.Draw() % 8 + 1, a = g.Draw() % (W + 1), b = g.Draw() % (W + 1);
        const int64_t w = std::abs(a - b);
        return 8 * w * std::max<int64_t>(0, H - d) + 4 * w * d;
    }
    default:
        return 0;
    }
}

// A saver window on a headless screen of the given size, with the given intro setting.
class SaverRun {
public:
    SaverRun(int w, int h, const char* introType) : w_(w), h_(h) {
        char tmpl[] = "/tmp/korvane-bench-XXXXXX";
        dir_ = mkdtemp(tmpl);
        win::port::SetProfileDir(dir_);
        win::port::ForceSeed(kSeed);
        resources::Install();
        auto backend = std::make_unique<win::backend::HeadlessBackend>(w, h);
        screen_ = &backend->Screen();
        win::port::Start(std::move(backend));
        WritePrivateProfileString("Screen Saver.Korvane", "introType", introType, "control.ini");
        ResetModuleState();
        ModuleInstance = 1;
        LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);
        CreateSaverWindow(ModuleInstance, 0);
        desktop_.assign(screen_->pixels, screen_->pixels + static_cast<size_t>(w) * h);
        const size_t bytes = static_cast<size_t>(w) * h * 8;
        from_.assign(bytes, 1);
        to_.assign(bytes, 2);
        damage_.reserve(512);  // as many as the record ever holds
    }
    ~SaverRun() {
        DestroyWindow(SaverWindow);
        win::port::Stop();
        win::port::ClearForcedSeed();
        std::filesystem::remove_all(dir_);
    }

    // One tick through the window procedure; returns its seconds and adds its allocations.
    double Tick(size_t& allocations) {
        const size_t before = g_allocations;
        const auto t0 = Clock::now();
        SendMessage(SaverWindow, WM_TIMER, 200, 0);
        win::gdi_internal::TakeDamage(damage_);  // what the window manager presents after the tick
        const auto t1 = Clock::now();
        allocations += g_allocations - before;
        return std::chrono::duration<double>(t1 - t0).count();
    }
    // A memcpy that reads and writes `bytes` in all; returns its seconds. The hot one copies the
    // same buffers every time; the cold one walks through buffers as large as the screen, as the
    // intro's random squares and the band do.
    double Copy(int64_t bytes, bool cold) {
        const size_t half = std::min(static_cast<size_t>(bytes / 2), from_.size());
        size_t offset = 0;
        if (cold) {
            if (coldOffset_ + half > from_.size()) coldOffset_ = 0;
            offset = coldOffset_;
            coldOffset_ += half;
        }
        const auto t0 = Clock::now();
        std::memcpy(to_.data() + offset, from_.data() + offset, half);
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        return std::chrono::duration<double>(t1 - t0).count();
    }
    // The band's own rows copied between buffers shaped like the snapshot and the screen, plus its strip filled: the same memory the band step touches, without the
    // platform around it.
    double CopyBandRows(int16_t top, int16_t stripTop, int16_t stripRows) {
        const size_t row = static_cast<size_t>(w_) * 4, snapshotRow = static_cast<size_t>(bench::SnapshotStride(w_)) * 4;
        const auto t0 = Clock::now();
        for (int y = top; y < top + 32; ++y)
            std::memcpy(to_.data() + y * row, from_.data() + y * snapshotRow, row);
        if (stripRows > 0) std::memset(to_.data() + stripTop * row, 0, stripRows * row);
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        return std::chrono::duration<double>(t1 - t0).count();
    }
    // The intro from its start again, over the desktop picture.
    void RestartIntro(int kind) {
        std::copy(desktop_.begin(), desktop_.end(), screen_->pixels);
        IntroKind = static_cast<WORD>(kind);
        IntroRunning = 1;
        IntroStep = 0;
        WipeStarted = 0;
    }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    int w_, h_;
    std::string dir_;
    win::backend::Surface* screen_ = nullptr;
    std::vector<uint32_t> desktop_;
    std::vector<win::RECT> damage_;
    std::vector<uint8_t> from_, to_;
    size_t coldOffset_ = 0;
};

// What the timed ticks did, and the references replayed over the same byte counts afterwards.
// The references run in a pass of their own, as a memcpy loop beside a tick loop would: copies
// between the ticks would push the band's rows out of the cache, which the saver between two
// ticks does not.
struct Totals {
    struct Step {
        int64_t bytes;
        int16_t top, stripTop, stripRows;  // the band's rows after the step; unused for intros
    };
    double tick = 0, hot = 0, cold = 0, rows = 0;
    int64_t bytes = 0;
    size_t allocations = 0;
    std::vector<Step> steps;

    void Add(double t, Step step) {
        tick += t, bytes += step.bytes;
        steps.push_back(step);
    }
    void RunReferences(SaverRun& run, bool band) {
        for (const Step& s : steps) hot += run.Copy(s.bytes, false);
        for (const Step& s : steps) cold += run.Copy(s.bytes, true);
        if (band)
            for (const Step& s : steps) rows += run.CopyBandRows(s.top, s.stripTop, s.stripRows);
    }
};

void Report(benchmark::State& state, const Totals& sum) {
    const double ticks = static_cast<double>(state.iterations());
    state.counters["ratio"] = sum.hot > 0 ? sum.tick / sum.hot : 0;
    state.counters["ratio_cold"] = sum.cold > 0 ? sum.tick / sum.cold : 0;
    if (sum.rows > 0) state.counters["ratio_rows"] = sum.tick / sum.rows;
    state.counters["memcpy_us"] = sum.hot / ticks * 1e6;
    state.counters["MB"] = static_cast<double>(sum.bytes) / ticks / 1e6;
    state.counters["allocs"] = static_cast<double>(sum.allocations) / ticks;
}

// Ticks of one kind, the end tick included; the intro starts again after each end.
void BM_IntroTick(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    SaverRun run(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                 std::to_string(kind).c_str());
    size_t warm = 0;
    run.Tick(warm);  // chooses the kind and draws the first frame
    FollowingGenerator g;
    if (IntroRunning) DrawingTickBytes(kind, 0, 0, run.W(), run.H(), g);  // that frame's draws
    run.RestartIntro(kind);
    Totals sum;
    sum.steps.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const int16_t n = IntroStep;
        const WORD wipe = WipeStarted;
        const double t = run.Tick(sum.allocations);
        const int64_t b = IntroRunning ? DrawingTickBytes(kind, n, wipe, run.W(), run.H(), g)
                                       : int64_t{4} * run.W() * run.H();
        state.SetIterationTime(t);
        sum.Add(t, {b, 0, 0, 0});
        if (!IntroRunning) run.RestartIntro(kind);
    }
    sum.RunReferences(run, false);
    Report(state, sum);
}

void BM_BandStep(benchmark::State& state) {
    SaverRun run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "-2");
    size_t warm = 0;
    run.Tick(warm);  // the black screen
    run.Tick(warm);  // the band's first step
    Totals sum;
    sum.steps.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const int16_t step = BandStep;
        const double t = run.Tick(sum.allocations);
        const bool turned = (step > 0) != (BandStep > 0);
        const int16_t stripRows = turned ? 0 : static_cast<int16_t>(std::abs(step));
        const int64_t b = int64_t{8} * 32 * run.W() + int64_t{4} * stripRows * run.W();
        state.SetIterationTime(t);
        const int16_t stripTop = static_cast<int16_t>(BandStep > 0 ? BandTop - stripRows : BandTop + 32);
        sum.Add(t, {b, BandTop, stripTop, stripRows});
    }
    sum.RunReferences(run, true);
    Report(state, sum);
}

void IntroArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "w", "h"});
    for (int kind = 0; kind <= 13; ++kind)
        for (const auto& s : bench::kSizes) b->Args({kind, s.w, s.h});
}
void BandArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h"});
    for (const auto& s : bench::kSizes) b->Args({s.w, s.h});
}

}  // namespace

BENCHMARK(BM_IntroTick)->Apply(IntroArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandStep)->Apply(BandArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
