// The password dialogs on the real platform over the headless back end: a temporary profile as the
// password store, an owner window that ticks like the saver, scripted input at virtual times, and
// probes that look at the dialogs while their modal loops run.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "password/password.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"
#include "resources/resources.h"
#include "saver/saver.h"

namespace password_test {

constexpr HINSTANCE kInstance = 1;

// The stored form the module makes of a password.
inline std::string StoredForm(const char* password) {
    char buffer[kPasswordBufferSize] = {};
    std::memcpy(buffer, password, std::min(std::strlen(password), sizeof buffer - 1));
    NormalizePassword(buffer);
    return buffer;
}

inline std::string TextOf(HWND hwnd) {
    char buffer[256];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

inline bool HasClass(HWND hwnd, const char* name) {
    char buffer[32];
    return GetClassName(hwnd, buffer, sizeof buffer) > 0 && lstrcmpi(buffer, name) == 0;
}

// Direct children of a window, first to last.
inline std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

// The texts of a dialog's static controls (a message box's message among them).
inline std::vector<std::string> StaticTexts(HWND dialog) {
    std::vector<std::string> out;
    for (HWND h : ChildrenOf(dialog))
        if (HasClass(h, "STATIC")) out.push_back(TextOf(h));
    return out;
}

// The centre of a control, in screen coordinates.
inline POINT CentreOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

class DialogTest : public ::testing::Test {
protected:
    static constexpr UINT kTickTimer = 1;
    static constexpr UINT kTickInterval = 100;
    // Ticks end on their own, so that a dialog that never ends makes the run run dry instead of
    // ticking forever.
    static constexpr int kMaxTicks = 600;

    void SetUp() override {
        char tmpl[] = "/tmp/korvane-password-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        profileDir_ = tmpl;
        win::port::SetProfileDir(profileDir_);
        resources::Install();
        auto backend = std::make_unique<win::backend::HeadlessBackend>(640, 480);
        backend_ = backend.get();
        win::port::Start(std::move(backend));
        current_ = this;
        ModuleInstance = kInstance;
        LoadString(kInstance, 1007, SaverSection, sizeof SaverSection);
        LoadSaverStrings();
    }

    void TearDown() override {
        current_ = nullptr;
        if (win::port::Started()) win::port::Stop();
        win::port::SetProfileDir("");
        std::error_code ec;
        std::filesystem::remove_all(profileDir_, ec);
    }

    // ---- The password store ----
    void Protect(const char* flag) { WritePrivateProfileString(SaverSection, ProtectionKey, flag, ProfileFile); }
    void StorePassword(const char* password) {
        WritePrivateProfileString(PasswordSection, PasswordKey, StoredForm(password).c_str(), ProfileFile);
    }
    // The stored entry, or "<missing>".
    std::string StoredEntry() {
        char buffer[64];
        GetPrivateProfileString(PasswordSection, PasswordKey, "<missing>", buffer, sizeof buffer, ProfileFile);
        return buffer;
    }

    // ---- The owner: a full-screen popup that ticks, as the saver window does ----
    HWND CreateOwner() {
        WNDCLASS wc;
        wc.lpfnWndProc = &OwnerProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "PasswordTestOwner";
        RegisterClass(&wc);
        owner_ = CreateWindowEx(WS_EX_TOPMOST, "PasswordTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, kInstance,
                                nullptr);
        SetTimer(owner_, kTickTimer, kTickInterval, nullptr);
        return owner_;
    }
    int Ticks() const { return ticks_; }

    // ---- Input and probes at virtual times (milliseconds from now) ----
    void Script(const std::string& text) {
        std::vector<win::backend::ScriptedEvent> events;
        std::string error;
        ASSERT_TRUE(win::backend::ParseScript(text, events, error)) << error;
        const uint64_t now = backend_->Now();
        for (auto& e : events) e.at += now;
        backend_->Add(events);
    }
    void Click(uint64_t at, POINT p) {
        win::backend::Event down;
        down.type = win::backend::EventType::ButtonDown;
        down.x = p.x;
        down.y = p.y;
        win::backend::Event up = down;
        up.type = win::backend::EventType::ButtonUp;
        backend_->Add(down, backend_->Now() + at);
        backend_->Add(up, backend_->Now() + at + 10);
    }
    // Runs `probe` from the owner's timer at `at`, inside whatever modal loop is running then.
    void Probe(uint64_t at, std::function<void()> probe) {
        const UINT id = nextProbe_++;
        probes_[id] = std::move(probe);
        SetTimer(owner_, id, static_cast<UINT>(at), nullptr);
    }
    // Forgets the probes that did not run: they would otherwise fire inside the next dialog.
    void DropProbes() {
        for (const auto& entry : probes_) KillTimer(owner_, entry.first);
        probes_.clear();
    }

    // The topmost dialog that is up now (the prompt, the notice or a message box).
    static HWND ActiveDialog() {
        HWND active = GetActiveWindow();
        return active && HasClass(active, "#32770") ? active : 0;
    }

    win::backend::HeadlessBackend* backend_ = nullptr;
    HWND owner_ = 0;

private:
    static LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER && current_) {
            current_->OnTimer(hwnd, wParam);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    void OnTimer(HWND hwnd, UINT id) {
        if (id == kTickTimer) {
            if (++ticks_ >= kMaxTicks) KillTimer(hwnd, kTickTimer);
            return;
        }
        KillTimer(hwnd, id);
        auto it = probes_.find(id);
        if (it == probes_.end()) return;
        auto probe = std::move(it->second);
        probes_.erase(it);
        probe();
    }

    static inline DialogTest* current_ = nullptr;
    std::string profileDir_;
    int ticks_ = 0;
    UINT nextProbe_ = 100;
    std::map<UINT, std::function<void()>> probes_;
};

}  // namespace password_test
