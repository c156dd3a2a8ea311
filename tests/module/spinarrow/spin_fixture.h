// A parent window holding spin-arrow controls on a headless screen, with scripted pointer input on
// the virtual clock and a record of every notification the parent receives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"
#include "module/resources/resources.h"
#include "module/spinarrow/spinarrow.h"

namespace spin_test {

struct Notification {
    uint64_t at;  // virtual milliseconds
    WPARAM code;
    LPARAM lParam;
    bool operator==(const Notification&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Notification& n) {
    return os << "{t=" << n.at << " code=" << n.code << " lParam=0x" << std::hex << n.lParam << std::dec << "}";
}

// Everything the parent receives, and what it should do when a code arrives (tests that end the
// press from inside the parent's handler).
inline std::vector<Notification> Received;
inline win::backend::HeadlessBackend* Screen = nullptr;
inline void (*OnNotification)(HWND parent, WPARAM code, LPARAM lParam) = nullptr;

constexpr UINT kStopTimer = 999;

inline LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        Received.push_back(Notification{Screen->Now(), wParam, lParam});
        if (OnNotification) OnNotification(hwnd, wParam, lParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == kStopTimer) {
        KillTimer(hwnd, kStopTimer);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SpinArrowTest : public ::testing::Test {
protected:
    static constexpr int16_t kParentX = 100, kParentY = 80;
    static constexpr int16_t kControlX = 20, kControlY = 30;
    static constexpr WORD kControlId = 42;

    void SetUp() override {
        ResetModuleState();
        Received.clear();
        OnNotification = nullptr;
        resources::Install();
        auto backend = std::make_unique<win::backend::HeadlessBackend>(640, 480);
        Screen = backend.get();
        win::port::Start(std::move(backend));
        ModuleInstance = 1;
        ASSERT_NE(RegisterSpinArrowClass(ModuleInstance), 0);

        WNDCLASS wc;
        wc.lpfnWndProc = &ParentProc;
        wc.hInstance = ModuleInstance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "SpinTestParent";
        ASSERT_NE(RegisterClass(&wc), 0);
        parent_ = CreateWindow("SpinTestParent", "", WS_POPUP | WS_VISIBLE, kParentX, kParentY, 200, 150, 0, 0,
                               ModuleInstance, nullptr);
        ASSERT_NE(parent_, 0);
    }
    void TearDown() override {
        if (win::port::Started()) win::port::Stop();
        Screen = nullptr;
    }

    // A painted control in the parent, at (kControlX, kControlY) of the parent's client area.
    HWND MakeControl(int16_t width = 15, int16_t height = 15, WORD id = kControlId, int16_t x = kControlX,
                     int16_t y = kControlY) {
        HWND control = CreateWindow(SpinArrowClassName, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent_,
                                    static_cast<HMENU>(id), ModuleInstance, nullptr);
        EXPECT_NE(control, 0);
        UpdateWindow(parent_);
        UpdateWindow(control);
        return control;
    }

    // Screen position of a pixel of the control.
    static POINT OnControl(HWND control, int16_t x, int16_t y) {
        RECT r;
        GetWindowRect(control, &r);
        return POINT{static_cast<int16_t>(r.left + x), static_cast<int16_t>(r.top + y)};
    }

    // Queues input at virtual time `at` (milliseconds after the start of the run).
    void Move(uint64_t at, POINT p) {
        win::backend::Event ev;
        ev.type = win::backend::EventType::PointerMove;
        ev.x = p.x, ev.y = p.y;
        Screen->Add(ev, at);
    }
    void Button(uint64_t at, bool down, win::backend::Button button, POINT p, bool shift = false) {
        win::backend::Event ev;
        ev.type = down ? win::backend::EventType::ButtonDown : win::backend::EventType::ButtonUp;
        ev.button = button;
        ev.x = p.x, ev.y = p.y;
        ev.shift = shift;
        Screen->Add(ev, at);
    }
    void Shift(uint64_t at, bool down) {
        win::backend::Event ev;
        ev.type = down ? win::backend::EventType::KeyDown : win::backend::EventType::KeyUp;
        ev.vk = VK_SHIFT;
        ev.shift = down;
        Screen->Add(ev, at);
    }
    void Press(uint64_t at, POINT p, win::backend::Button b = win::backend::Button::Left) { Button(at, true, b, p); }
    void Release(uint64_t at, POINT p, win::backend::Button b = win::backend::Button::Left) {
        Button(at, false, b, p);
    }

    // Runs the message loop until virtual time `until`.
    void RunUntil(uint64_t until) {
        uint64_t now = Screen->Now();
        ASSERT_GT(until, now);
        SetTimer(parent_, kStopTimer, static_cast<UINT>(until - now), nullptr);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    static LPARAM From(HWND control, WORD id = kControlId) { return MAKELPARAM(id, control); }

    // The codes received, without their times.
    static std::vector<WPARAM> Codes() {
        std::vector<WPARAM> codes;
        for (const Notification& n : Received) codes.push_back(n.code);
        return codes;
    }

    uint32_t Pixel(POINT p) const { return Screen->Screen().row(p.y)[p.x]; }
    // The control's pixels, row by row.
    std::vector<uint32_t> ControlPixels(HWND control) const {
        RECT r;
        GetWindowRect(control, &r);
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(Screen->Screen().row(y)[x]);
        return out;
    }

    HWND parent_ = 0;
};

}  // namespace spin_test
