// A tiny back end for platform tests: the headless back end (virtual clock, queued input) on a
// small screen whose every pixel differs, with a record of what the platform asked of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/port.h"

namespace fake {

using win::backend::Event;
using win::backend::EventType;

class FakeBackend : public win::backend::HeadlessBackend {
public:
    // Every desktop pixel differs from its neighbours, so moved or restored pixels can be told apart.
    static uint32_t DesktopPixel(int x, int y) { return 0x00100000u | static_cast<uint32_t>(y * 256 + x); }

    FakeBackend(int width, int height) : HeadlessBackend(width, height, Desktop(width, height)) {}

    // What a back end was left with when the platform dropped it (port::Stop).
    struct Final {
        bool pointerShown = true;
        int ungrabs = 0;
    };
    static Final& LastStopped() {
        static Final f;
        return f;
    }
    ~FakeBackend() override { LastStopped() = Final{pointerShown, ungrabs}; }

    // Input arriving at virtual time `at` (ms); events at the same time keep their order.
    void Add(const Event& ev, uint64_t at = 0) { HeadlessBackend::Add(ev, at); }
    void AddKey(EventType type, uint16_t vk, bool alt = false, uint64_t at = 0) {
        Event ev;
        ev.type = type;
        ev.vk = vk;
        ev.alt = alt;
        Add(ev, at);
    }
    void AddPointer(EventType type, int16_t x, int16_t y, win::backend::Button b = win::backend::Button::Left,
                    uint64_t at = 0) {
        Event ev;
        ev.type = type;
        ev.x = x;
        ev.y = y;
        ev.button = b;
        Add(ev, at);
    }

    void Present(const win::RECT* rects, size_t count) override {
        presented.insert(presented.end(), rects, rects + count);
        HeadlessBackend::Present(rects, count);
    }
    bool Wait(Event& ev, uint64_t deadline) override {
        ++waits;
        deadlines.push_back(deadline);
        return HeadlessBackend::Wait(ev, deadline);
    }
    // Takes what is due now without counting as a wait.
    bool Poll(Event& ev) override { return HeadlessBackend::Wait(ev, Now()); }
    // Kept as asked, on the screen or not: the tests look at what the platform passed.
    void WarpPointer(win::POINT p) override {
        warps.push_back(p);
        pointer_ = p;
    }
    void ShowPointer(bool show) override {
        pointerShown = show;
        showCalls.push_back(show);
        HeadlessBackend::ShowPointer(show);
    }
    void Unlock() override {
        ++ungrabs;
        HeadlessBackend::Unlock();
    }
    void TopLevelChanged(win::HWND hwnd, const win::backend::TopLevelInfo& info) override {
        topLevels.push_back({hwnd, info});
    }
    void TopLevelGone(win::HWND hwnd) override { gone.push_back(hwnd); }
    bool ShowsBareScreen() override { return bareScreenShown; }

    uint32_t Pixel(int x, int y) { return Screen().row(y)[x]; }
    void SetPointer(win::POINT p) { pointer_ = p; }

    // The virtual clock; a test moves it on to stand for time the program spent elsewhere.
    uint64_t& now = now_;
    int waits = 0;
    std::vector<uint64_t> deadlines;
    std::vector<win::RECT> presented;
    std::vector<win::POINT> warps;
    std::vector<bool> showCalls;
    bool pointerShown = true;
    int ungrabs = 0;
    bool bareScreenShown = true;  // what ShowsBareScreen answers; set before port::Start
    struct Shown {
        win::HWND hwnd;
        win::backend::TopLevelInfo info;
    };
    std::vector<Shown> topLevels;
    std::vector<win::HWND> gone;

private:
    static win::backend::Picture Desktop(int width, int height) {
        win::backend::Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p.pixels[static_cast<size_t>(y) * width + x] = DesktopPixel(x, y);
        return p;
    }
};

// Starts the platform on a fresh fake back end and hands back a view of it (owned by the platform
// until port::Stop).
inline FakeBackend& StartFake(int width = 64, int height = 48, win::POINT pointer = {}) {
    auto backend = std::make_unique<FakeBackend>(width, height);
    FakeBackend& view = *backend;
    view.SetPointer(pointer);
    win::port::Start(std::move(backend));
    return view;
}

}  // namespace fake
