// The dialog manager and its controls on the real platform over the headless back end: scripted
// input at virtual times, an owner window whose timers run probes inside the modal loops, and
// dialog procedures written as lambdas.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"
#include "platform/user/internal.h"
#include "module/resources/resources.h"
#include "tests/platform/ticking_owner.h"

namespace dialogs_test {

using namespace win;

constexpr HINSTANCE kInstance = 1;
using Proc = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

inline std::string TextOf(HWND hwnd) {
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

inline std::string ClassOf(HWND hwnd) {
    char buffer[32];
    GetClassName(hwnd, buffer, sizeof buffer);
    return buffer;
}

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// A WM_COMMAND that reached a dialog procedure.
struct Command {
    WPARAM id;
    WORD code;
    bool operator==(const Command&) const = default;
};

class DialogsTest : public ::testing::Test {
protected:
    static constexpr UINT kTickInterval = 50;
    static constexpr int kMaxTicks = 400;

    void SetUp() override {
        resources::Install();
        auto backend = std::make_unique<backend::HeadlessBackend>(640, 480);
        backend_ = backend.get();
        port::Start(std::move(backend));
        font_ = gdi_internal::CreateDialogFont("Arial", 8);
        metrics_ = gdi_internal::GetFontMetrics(font_);
    }

    void TearDown() override {
        if (port::Started()) port::Stop();
    }

    // ---- Dialogs run with lambdas as their procedures ----
    int16_t RunDialog(uint16_t templateId, Proc proc) { return RunDialogOwnedBy(owner_, templateId, std::move(proc)); }
    int16_t RunDialogOwnedBy(HWND owner, uint16_t templateId, Proc proc) {
        auto holder = std::make_unique<Proc>(std::move(proc));
        return DialogBoxParam(kInstance, MAKEINTRESOURCE(templateId), owner, &Trampoline,
                              reinterpret_cast<LPARAM>(holder.get()));
    }
    // A procedure that notes every command and ends the dialog on the ids in `endOn`.
    Proc Recording(std::vector<WPARAM> endOn = {IDOK, IDCANCEL}) {
        return [this, endOn](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message == WM_INITDIALOG) return TRUE;
            if (message != WM_COMMAND) return FALSE;
            commands_.push_back({wParam, HIWORD(static_cast<DWORD>(lParam))});
            for (WPARAM id : endOn)
                if (id == wParam) EndDialog(dialog, static_cast<int16_t>(wParam));
            return TRUE;
        };
    }
    // Commands of one kind of notification, in order.
    std::vector<WPARAM> CommandIds(WORD code = BN_CLICKED) const {
        std::vector<WPARAM> ids;
        for (const Command& c : commands_)
            if (c.code == code) ids.push_back(c.id);
        return ids;
    }

    // ---- A visible popup that ticks and runs the probes ----
    HWND CreateOwner(RECT r = RECT{0, 0, 640, 480}) {
        owner_ = ticking_.Create("DialogsTestOwner", 0, r, static_cast<HBRUSH>(COLOR_BACKGROUND + 1), kInstance);
        return owner_;
    }
    int Ticks() const { return ticking_.Ticks(); }

    // ---- Input and probes at virtual times (milliseconds from now) ----
    void Script(const std::string& text) { test_owner::AddScript(*backend_, text); }
    // Runs `probe` from the owner's timer at `at`, inside whatever modal loop runs then.
    void Probe(uint64_t at, std::function<void()> probe) { ticking_.Probe(at, std::move(probe)); }

    // ---- Looking at the screen ----
    COLORREF ScreenPixel(int x, int y) const {
        const uint32_t p = backend_->Screen().row(y)[x];
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }
    // A control's client area on screen as rows of pixels (0x00BBGGRR).
    std::vector<COLORREF> ClientPixels(HWND hwnd) const {
        RECT r;
        GetClientRect(hwnd, &r);
        POINT o;
        ClientToScreen(hwnd, &o);
        std::vector<COLORREF> out;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) out.push_back(ScreenPixel(o.x + x, o.y + y));
        return out;
    }
    int CountInClient(HWND hwnd, COLORREF c) const {
        int n = 0;
        for (COLORREF p : ClientPixels(hwnd)) n += p == c;
        return n;
    }
    // Paints a window and its children now.
    static void PaintNow(HWND hwnd) {
        UpdateWindow(hwnd);
        for (HWND child : user_internal::ChildrenTopFirst(hwnd)) UpdateWindow(child);
    }

    int16_t PxX(int16_t units) const { return static_cast<int16_t>(units * metrics_.avgCharWidth / 4); }
    int16_t PxY(int16_t units) const { return static_cast<int16_t>(units * metrics_.height / 8); }

    backend::HeadlessBackend* backend_ = nullptr;
    HWND owner_ = 0;
    HFONT font_ = 0;
    gdi_internal::FontMetrics metrics_;
    std::vector<Command> commands_;

private:
    static BOOL Trampoline(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) procs_[dialog] = reinterpret_cast<Proc*>(lParam);
        auto it = procs_.find(dialog);
        if (it == procs_.end()) return FALSE;
        Proc* proc = it->second;
        if (message == WM_NCDESTROY) procs_.erase(it);
        return (*proc)(dialog, message, wParam, lParam);
    }
    static inline std::map<HWND, Proc*> procs_;
    test_owner::TickingOwner ticking_{kTickInterval, kMaxTicks};
};

}  // namespace dialogs_test
