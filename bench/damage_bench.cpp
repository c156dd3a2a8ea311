// Pixels presented against pixels changed, per tick, over a whole saver run of each intro kind
// and of the band (see tools/damage_meter.h). One iteration is one run; the time is of no
// interest. Counters:
//   presented, changed: pixels per tick of the phase; ratio: presented over changed, the figure
//   the goal of at most 1.5 is judged by; rects: rectangles per tick; missed: changed pixels that
//   were never presented over the whole phase (must be 0); ticks: ticks of the phase.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/beside_memcpy.h"
#include "tools/damage_meter.h"

namespace {

constexpr uint32_t kSeed = 1;
// Rows beyond the intro kinds: the band after the black screen, and the band started over the
// desktop picture with no intro.
constexpr int kBand = 14, kBandOverDesktop = 15;

void Report(benchmark::State& state, const damage::Counts& c, uint64_t ticks) {
    const double n = ticks ? static_cast<double>(ticks) : 1.0;
    state.counters["presented"] = static_cast<double>(c.presented) / n;
    state.counters["changed"] = static_cast<double>(c.changed) / n;
    state.counters["ratio"] = c.changed ? static_cast<double>(c.presented) / static_cast<double>(c.changed) : 0;
    state.counters["rects"] = static_cast<double>(c.rects) / n;
    state.counters["missed"] = static_cast<double>(c.missed);
    state.counters["ticks"] = static_cast<double>(ticks);
}

void BM_Damage(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const std::string setting = kind == kBand ? "-2" : kind == kBandOverDesktop ? "-3" : std::to_string(kind);
    damage::RunCounts run;
    for (auto _ : state) run = damage::MeasureRun(w, h, setting.c_str(), kSeed);
    if (kind >= kBand) {
        Report(state, run.band, run.bandTicks);
    } else {
        Report(state, run.intro, run.introTicks);
    }
    if (run.intro.missed + run.band.missed + run.start.missed) state.SkipWithError("changed pixels were not presented");
}

void DamageArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "w", "h"});
    for (const auto& s : bench::kSizes)
        for (int kind = 0; kind <= kBandOverDesktop; ++kind) b->Args({kind, s.w, s.h});
}

}  // namespace

BENCHMARK(BM_Damage)->Apply(DamageArgs)->Iterations(1)->Unit(benchmark::kMillisecond);
