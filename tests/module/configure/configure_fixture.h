// The configure dialog on a headless screen: a fresh profile folder, scripted keyboard and mouse
// input on the virtual clock, and probes that look at the dialogs at given moments of the run.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "module/host/host.h"
#include "module/common/module_state.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/port.h"
#include "module/resources/resources.h"
#include "module/saver/saver.h"

namespace configure_test {

constexpr const char* kSection = "Screen Saver.Korvane Dur6";
constexpr const char* kConfigureCaption = "Korvane: Bitmap 6";
constexpr const char* kAboutCaption = "KORVANE - Information";
constexpr int16_t kInterval = 101, kProtection = 108, kSetPassword = 109, kInfo = 111;

inline win::backend::HeadlessBackend* Screen = nullptr;
// Probes by virtual time; several may share a moment and then run in the order they were added.
inline std::multimap<uint64_t, std::function<void()>> Probes;
inline HWND ConfigureDialog = 0;
constexpr UINT kProbeTimer = 1;

inline void ArmProbes(HWND window) {
    if (Probes.empty()) return;
    uint64_t now = Screen->Now(), next = Probes.begin()->first;
    SetTimer(window, kProbeTimer, static_cast<UINT>(next > now ? next - now : 1), nullptr);
}

inline LRESULT ProbeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kProbeTimer) {
        KillTimer(hwnd, kProbeTimer);
        while (!Probes.empty() && Probes.begin()->first <= Screen->Now()) {
            auto probe = Probes.begin()->second;
            Probes.erase(Probes.begin());
            probe();
        }
        ArmProbes(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The dialog procedure as the dialog manager sees it, with the dialog's handle noted for probes.
inline BOOL RecordingConfigureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) ConfigureDialog = dialog;
    return SCREENSAVERCONFIGUREDIALOG(dialog, message, wParam, lParam);
}

class ConfigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModuleState();
        Probes.clear();
        ConfigureDialog = 0;
        char tmpl[] = "/tmp/korvane-configure-XXXXXX";
        profileDir_ = mkdtemp(tmpl);
        win::port::SetProfileDir(profileDir_);
        resources::Install();
        auto backend = std::make_unique<win::backend::HeadlessBackend>(640, 480);
        Screen = backend.get();
        win::port::Start(std::move(backend));
        ModuleInstance = 1;
        LoadString(ModuleInstance, 1007, SaverSection, sizeof SaverSection);

        WNDCLASS wc;
        wc.lpfnWndProc = &ProbeWindowProc;
        wc.hInstance = ModuleInstance;
        wc.lpszClassName = "ConfigureTestProbe";
        ASSERT_NE(RegisterClass(&wc), 0);
        probeWindow_ = CreateWindow("ConfigureTestProbe", "", WS_POPUP, 0, 0, 1, 1, 0, 0, ModuleInstance, nullptr);
        ASSERT_NE(probeWindow_, 0);
        // Whatever a test leaves open, the run ends.
        At(kGiveUp, [] {
            ADD_FAILURE() << "the dialogs were still open at the end of the run";
            PostQuitMessage(0);
        });
    }
    void TearDown() override {
        if (HelpFilterInstance) UnhookWindowsHook(WH_MSGFILTER, HelpFilterInstance);
        if (win::port::Started()) win::port::Stop();
        ResetModuleState();
        Screen = nullptr;
        if (!profileDir_.empty()) std::filesystem::remove_all(profileDir_);
    }

    // What SaverWinMain sets up before either mode: the help message and the F1 filter.
    void InstallHelpFilter() {
        HelpMessage = RegisterWindowMessage(SaverSection);
        ASSERT_NE(HelpMessage, 0);
        HelpFilterInstance = &HELPMESSAGEFILTERHOOKFUNCTION;
        HelpHook = SetWindowsHook(WH_MSGFILTER, HelpFilterInstance);
    }

    void At(uint64_t t, std::function<void()> probe) { Probes.emplace(t, std::move(probe)); }

    // Input in the headless script language ("TIME key esc", "TIME text 75", ...).
    void Script(const std::string& text) {
        std::vector<win::backend::ScriptedEvent> events;
        std::string error;
        ASSERT_TRUE(win::backend::ParseScript(text, events, error)) << error;
        Screen->Add(events);
    }
    // A left click in the middle of a control, queued from a probe (the layout exists only then).
    static void ClickOn(HWND control, uint64_t at) {
        ASSERT_NE(control, 0);
        RECT r;
        GetWindowRect(control, &r);
        win::backend::Event ev;
        ev.x = static_cast<int16_t>((r.left + r.right) / 2);
        ev.y = static_cast<int16_t>((r.top + r.bottom) / 2);
        ev.type = win::backend::EventType::ButtonDown;
        Screen->Add(ev, at);
        ev.type = win::backend::EventType::ButtonUp;
        Screen->Add(ev, at + 5);
    }

    // Runs the configure dialog as ShowConfigureDialog does, without an owner; returns its result.
    int16_t RunDialog() {
        ArmProbes(probeWindow_);
        return DialogBox(ModuleInstance, MAKEINTRESOURCE(2003), 0, &RecordingConfigureProc);
    }

    static HWND Item(int16_t id) { return GetDlgItem(ConfigureDialog, id); }
    static std::string ItemText(int16_t id) {
        char buffer[64] = {};
        GetDlgItemText(ConfigureDialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static std::string Caption(HWND hwnd) {
        char buffer[64] = {};
        GetWindowText(hwnd, buffer, sizeof buffer);
        return buffer;
    }
    // Visible top-level windows with the given caption.
    static int CountWindows(const std::string& caption) {
        int n = 0;
        for (HWND h = GetWindow(GetActiveWindow(), GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
            if (IsWindowVisible(h) && Caption(h) == caption) ++n;
        return n;
    }

    std::filesystem::path ProfilePath() const { return std::filesystem::path(profileDir_) / "control.ini"; }
    bool ProfileExists() const { return std::filesystem::exists(ProfilePath()); }
    std::string ProfileText() const {
        std::ifstream in(ProfilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteProfileText(const std::string& text) const {
        std::ofstream(ProfilePath(), std::ios::binary) << text;
    }
    // The stored text of a key of the saver's section, or "<missing>".
    static std::string Stored(const char* key) {
        char buffer[32] = {};
        GetPrivateProfileString(kSection, key, "<missing>", buffer, sizeof buffer, "control.ini");
        return buffer;
    }

    static constexpr uint64_t kGiveUp = 60000;
    std::string profileDir_;
    HWND probeWindow_ = 0;
};

}  // namespace configure_test
