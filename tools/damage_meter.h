// What the server is sent against what changed: a back end that wraps the headless one, adds up
// the pixels of every presented rectangle and compares the screen with its copy from the previous
// present, pixel by pixel. A changed pixel outside every presented rectangle is a fault (a real
// display would keep showing the old one) and is counted apart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend/headless/headless.h"

namespace damage {

struct Counts {
    uint64_t presents = 0;   // calls of Present
    uint64_t rects = 0;      // rectangles handed over
    uint64_t presented = 0;  // pixels of those rectangles, overlaps counted as often as sent
    uint64_t changed = 0;    // pixels that differ from the previous present
    uint64_t missed = 0;     // changed pixels in no presented rectangle
};

class MeterBackend final : public win::backend::Backend {
public:
    explicit MeterBackend(std::unique_ptr<win::backend::HeadlessBackend> inner);

    // Present adds into the counts of this phase (the phase of whatever was drawn since the
    // previous present).
    void SetPhase(size_t phase);
    const std::vector<Counts>& Phases() const { return phases_; }

    win::backend::Surface& Screen() override { return inner_->Screen(); }
    void Present(const win::RECT* rects, size_t count) override;
    uint64_t Now() override { return inner_->Now(); }
    bool Wait(win::backend::Event& ev, uint64_t deadline) override { return inner_->Wait(ev, deadline); }
    bool Poll(win::backend::Event& ev) override { return inner_->Poll(ev); }
    win::POINT Pointer() override { return inner_->Pointer(); }
    void WarpPointer(win::POINT p) override { inner_->WarpPointer(p); }
    void ShowPointer(bool show) override { inner_->ShowPointer(show); }
    void CaptureDesktop() override { inner_->CaptureDesktop(); }
    bool Lock(std::string& error) override { return inner_->Lock(error); }
    bool Cover(std::string& error) override { return inner_->Cover(error); }
    void Uncover() override { inner_->Uncover(); }
    void Unlock() override { inner_->Unlock(); }
    int Dpi() override { return inner_->Dpi(); }

private:
    std::unique_ptr<win::backend::HeadlessBackend> inner_;
    std::vector<uint32_t> previous_;
    std::vector<uint8_t> covered_;
    std::vector<Counts> phases_;
    size_t phase_ = 0;
};

// A whole saver run ("/s") of one intro setting on a headless screen of the given size showing
// the built-in test picture, on the virtual clock: the intro to its end, then the band down the
// screen and back up to the top. Counts are per phase.
struct RunCounts {
    Counts start;   // what the saver showed before its first tick
    Counts intro;   // the intro's ticks, its black end included
    Counts band;    // the band's ticks
    uint64_t introTicks = 0, bandTicks = 0;
};
RunCounts MeasureRun(int width, int height, const char* introType, uint32_t seed);

}  // namespace damage
