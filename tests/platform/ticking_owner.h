// An owner window for dialog tests: a popup that ticks as the saver window does and runs probes
// from its timer, inside whatever modal loop is running then; and scripted input relative to now.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "platform/backend/headless/headless.h"

namespace test_owner {

class TickingOwner {
public:
    // Ticks stop after `maxTicks`, so that a dialog that never ends runs dry instead of ticking
    // forever.
    TickingOwner(win::UINT interval, int maxTicks) : interval_(interval), maxTicks_(maxTicks) { current_ = this; }
    ~TickingOwner() { current_ = nullptr; }
    TickingOwner(const TickingOwner&) = delete;
    TickingOwner& operator=(const TickingOwner&) = delete;

    win::HWND Create(const char* className, win::DWORD exStyle, win::RECT r, win::HBRUSH background,
                     win::HINSTANCE instance) {
        win::WNDCLASS wc;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = instance;
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        win::RegisterClass(&wc);
        hwnd_ = win::CreateWindowEx(exStyle, className, "", win::WS_POPUP | win::WS_VISIBLE, r.left, r.top,
                                    static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top),
                                    0, 0, instance, nullptr);
        win::SetTimer(hwnd_, kTickTimer, interval_, nullptr);
        return hwnd_;
    }
    int Ticks() const { return ticks_; }

    // Runs `probe` from the owner's timer `at` milliseconds from now.
    void Probe(uint64_t at, std::function<void()> probe) {
        const win::UINT id = nextProbe_++;
        probes_[id] = std::move(probe);
        win::SetTimer(hwnd_, id, static_cast<win::UINT>(at), nullptr);
    }
    // Forgets the probes that did not run: they would otherwise fire inside the next dialog.
    void DropProbes() {
        for (const auto& entry : probes_) win::KillTimer(hwnd_, entry.first);
        probes_.clear();
    }

private:
    static constexpr win::UINT kTickTimer = 1;

    static win::LRESULT Proc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (message == win::WM_TIMER && current_) {
            current_->OnTimer(hwnd, wParam);
            return 0;
        }
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    }
    void OnTimer(win::HWND hwnd, win::UINT id) {
        if (id == kTickTimer) {
            if (++ticks_ >= maxTicks_) win::KillTimer(hwnd, kTickTimer);
            return;
        }
        win::KillTimer(hwnd, id);
        auto it = probes_.find(id);
        if (it == probes_.end()) return;
        auto probe = std::move(it->second);
        probes_.erase(it);
        probe();
    }

    static inline TickingOwner* current_ = nullptr;
    win::UINT interval_;
    int maxTicks_;
    win::HWND hwnd_ = 0;
    int ticks_ = 0;
    win::UINT nextProbe_ = 100;
    std::map<win::UINT, std::function<void()>> probes_;
};

// Adds a headless input script whose times count from now.
inline void AddScript(win::backend::HeadlessBackend& backend, const std::string& text) {
    std::vector<win::backend::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(win::backend::ParseScript(text, events, error)) << error;
    const uint64_t now = backend.Now();
    for (auto& e : events) e.at += now;
    backend.Add(events);
}

}  // namespace test_owner
