// A tiny back end for platform tests: a small screen in memory, a virtual clock that jumps to the
// next deadline, scripted input, and a record of what the platform asked of it.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/port.h"

namespace fake {

using win::backend::Event;
using win::backend::EventType;

class FakeBackend : public win::backend::Backend {
public:
    // Every desktop pixel differs from its neighbours, so moved or restored pixels can be told apart.
    static uint32_t DesktopPixel(int x, int y) { return 0x00100000u | static_cast<uint32_t>(y * 256 + x); }

    FakeBackend(int width, int height) : pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {
        screen_ = {width, height, width, pixels_.data()};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) screen_.row(y)[x] = DesktopPixel(x, y);
        }
    }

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
    void Add(const Event& ev, uint64_t at = 0) {
        auto pos = std::upper_bound(script_.begin(), script_.end(), at,
                                    [](uint64_t t, const Timed& e) { return t < e.at; });
        script_.insert(pos, Timed{at, ev});
    }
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

    win::backend::Surface& Screen() override { return screen_; }
    void Present(const win::RECT* rects, size_t count) override { presented.insert(presented.end(), rects, rects + count); }
    uint64_t Now() override { return now; }
    bool Wait(Event& ev, uint64_t deadline) override {
        ++waits;
        deadlines.push_back(deadline);
        if (!script_.empty() && script_.front().at <= deadline) {
            now = std::max(now, script_.front().at);
            ev = script_.front().ev;
            script_.pop_front();
            return true;
        }
        if (deadline == win::backend::kNoDeadline) {
            // The end of the script: a real back end would block for ever.
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        now = std::max(now, deadline);
        return false;
    }
    bool Poll(Event& ev) override {
        if (script_.empty() || script_.front().at > now) return false;
        ev = script_.front().ev;
        script_.pop_front();
        return true;
    }
    void WarpPointer(win::POINT p) override {
        warps.push_back(p);
        pointer_ = p;
    }
    void ShowPointer(bool show) override {
        pointerShown = show;
        showCalls.push_back(show);
    }
    void Ungrab() override { ++ungrabs; }
    void TopLevelChanged(win::HWND hwnd, const win::backend::TopLevelInfo& info) override {
        topLevels.push_back({hwnd, info});
    }
    void TopLevelGone(win::HWND hwnd) override { gone.push_back(hwnd); }

    uint32_t Pixel(int x, int y) const { return screen_.row(y)[x]; }
    void SetPointer(win::POINT p) { pointer_ = p; }

    uint64_t now = 0;
    int waits = 0;
    std::vector<uint64_t> deadlines;
    std::vector<win::RECT> presented;
    std::vector<win::POINT> warps;
    std::vector<bool> showCalls;
    bool pointerShown = true;
    int ungrabs = 0;
    struct Shown {
        win::HWND hwnd;
        win::backend::TopLevelInfo info;
    };
    std::vector<Shown> topLevels;
    std::vector<win::HWND> gone;

private:
    struct Timed {
        uint64_t at;
        Event ev;
    };
    std::vector<uint32_t> pixels_;
    win::backend::Surface screen_;
    std::deque<Timed> script_;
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
