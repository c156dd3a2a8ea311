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

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/password/password.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"
#include "tests/platform/ticking_owner.h"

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
    static constexpr UINT kTickInterval = 100;
    static constexpr int kMaxTicks = 600;
    // The screen's size, for a test that needs another than the usual one (set before SetUp).
    int screenWidth_ = 640;
    int screenHeight_ = 480;

    void SetUp() override {
        ResetModuleState();
        char tmpl[] = "/tmp/korvane-password-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        profileDir_ = tmpl;
        win::port::SetProfileDir(profileDir_);
        resources::Install();
        auto backend = std::make_unique<win::backend::HeadlessBackend>(screenWidth_, screenHeight_);
        backend_ = backend.get();
        win::port::Start(std::move(backend));
        ModuleInstance = kInstance;
        LoadString(kInstance, 1007, SaverSection, sizeof SaverSection);
        LoadSaverStrings();
    }

    void TearDown() override {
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
        const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        owner_ = ticking_.Create("PasswordTestOwner", WS_EX_TOPMOST, screen, 0, kInstance);
        return owner_;
    }
    int Ticks() const { return ticking_.Ticks(); }

    // ---- Input and probes at virtual times (milliseconds from now) ----
    void Script(const std::string& text) { test_owner::AddScript(*backend_, text); }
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
    void Probe(uint64_t at, std::function<void()> probe) { ticking_.Probe(at, std::move(probe)); }
    // Forgets the probes that did not run: they would otherwise fire inside the next dialog.
    void DropProbes() { ticking_.DropProbes(); }

    // The topmost dialog that is up now (the prompt, the notice or a message box).
    static HWND ActiveDialog() {
        HWND active = GetActiveWindow();
        return active && HasClass(active, "#32770") ? active : 0;
    }

    win::backend::HeadlessBackend* backend_ = nullptr;
    HWND owner_ = 0;

private:
    std::string profileDir_;
    test_owner::TickingOwner ticking_{kTickInterval, kMaxTicks};
};

}  // namespace password_test
