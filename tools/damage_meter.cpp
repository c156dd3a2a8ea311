#include "tools/damage_meter.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "module/module.h"
#include "module/saver/saver.h"
#include "platform/port.h"

namespace damage {

namespace {

// kStart is 0, the phase a new meter begins in, so whatever is presented before the first tick is
// counted there.
enum Phase : size_t { kStart, kIntro, kBand, kPhases };

}  // namespace

MeterBackend::MeterBackend(std::unique_ptr<win::backend::HeadlessBackend> inner)
    : inner_(std::move(inner)), phases_(kPhases) {
    // The copy starts out equal to the screen, so the first Present counts only what changed since
    // construction.
    const win::backend::Surface& s = inner_->Screen();
    previous_.resize(static_cast<size_t>(s.width) * s.height);
    covered_.resize(previous_.size());
    for (int y = 0; y < s.height; ++y) std::copy(s.row(y), s.row(y) + s.width, previous_.data() + static_cast<size_t>(y) * s.width);
}

void MeterBackend::SetPhase(size_t phase) {
    phase_ = phase;
    if (phases_.size() <= phase) phases_.resize(phase + 1);
}

void MeterBackend::Present(const win::RECT* rects, size_t count) {
    const win::backend::Surface& s = inner_->Screen();
    Counts& c = phases_[phase_];
    ++c.presents;
    c.rects += count;
    std::fill(covered_.begin(), covered_.end(), uint8_t{0});
    for (size_t i = 0; i < count; ++i) {
        // Clipped because the corners index covered_ directly; right and bottom are exclusive.
        const int l = std::max<int>(rects[i].left, 0), t = std::max<int>(rects[i].top, 0);
        const int r = std::min<int>(rects[i].right, s.width), b = std::min<int>(rects[i].bottom, s.height);
        if (l >= r || t >= b) continue;
        // Two identical 10 x 10 rectangles add 200 here but mark only 100 pixels in covered_.
        c.presented += static_cast<uint64_t>(r - l) * static_cast<uint64_t>(b - t);
        for (int y = t; y < b; ++y) std::fill_n(covered_.data() + static_cast<size_t>(y) * s.width + l, r - l, uint8_t{1});
    }
    // The whole screen is compared, not just the rectangles, because a missed change lies outside
    // them.
    for (int y = 0; y < s.height; ++y) {
        const uint32_t* now = s.row(y);
        uint32_t* before = previous_.data() + static_cast<size_t>(y) * s.width;
        const uint8_t* in = covered_.data() + static_cast<size_t>(y) * s.width;
        if (std::memcmp(now, before, static_cast<size_t>(s.width) * sizeof(uint32_t)) == 0) continue;
        for (int x = 0; x < s.width; ++x) {
            if (now[x] == before[x]) continue;
            ++c.changed;
            if (!in[x]) ++c.missed;
            // Missed pixels are updated too, so one missed change is not counted again at the next
            // present.
            before[x] = now[x];
        }
    }
    inner_->Present(rects, count);
}

RunCounts MeasureRun(int width, int height, const char* introType, uint32_t seed) {
    char tmpl[] = "/tmp/korvane-damage-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    win::port::SetProfileDir(dir);
    win::port::ForceSeed(seed);
    resources::Install();
    auto owned = std::make_unique<MeterBackend>(std::make_unique<win::backend::HeadlessBackend>(width, height));
    MeterBackend* meter = owned.get();
    win::port::Start(std::move(owned));
    WritePrivateProfileString("Screen Saver.Korvane", "introType", introType, "control.ini");
    ResetModuleState();

    RunCounts out;
    int turns = 0;
    int16_t lastStep = 0;
    constexpr uint64_t kMostTicks = 200000;  // a run that never ends is a fault, not a figure
    win::port::SetAfterDispatch([&](const win::MSG& msg) {
        if (msg.message != win::WM_TIMER || SaverWindow == 0 || msg.hwnd != SaverWindow) return;
        // The band moves once the intro has ended and painted the screen black.
        const bool band = IntroRunning == 0 && BandStep != 0;
        meter->SetPhase(band ? kBand : kIntro);
        ++(band ? out.bandTicks : out.introTicks);
        // Band steps of 2, 2, -2, -2, 2 turn at the third and fifth tick, and the second turn
        // posts the close. A lastStep of 0 keeps the first band tick from counting as a turn.
        if (band && lastStep != 0 && (lastStep > 0) != (BandStep > 0)) ++turns;
        if (band) lastStep = BandStep;
        if (turns == 2 || out.introTicks + out.bandTicks >= kMostTicks) win::PostMessage(SaverWindow, win::WM_CLOSE, 0, 0);
    });
    SaverWinMain(1, 0, "/s", win::SW_SHOWNORMAL);
    // The hook refers to locals of this function, so it is removed before they go.
    win::port::SetAfterDispatch(nullptr);
    // A copy, taken before Stop because the port was handed ownership of the meter.
    const std::vector<Counts> phases = meter->Phases();
    win::port::Stop();
    win::port::ClearForcedSeed();
    std::filesystem::remove_all(dir);
    out.start = phases[kStart];
    out.intro = phases[kIntro];
    out.band = phases[kBand];
    return out;
}

}  // namespace damage
