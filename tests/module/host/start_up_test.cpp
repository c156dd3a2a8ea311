// Start-up: the command-line table, exit codes, the second instance and the F1 filter's set-up.
#include "module/host/host.h"
#include "host_fixture.h"
#include "platform/user/internal.h"
#include "module/saver/saver.h"

namespace {

using host_test::HostTest;

class StartUpTest : public HostTest {
protected:
    void SetUp() override { StartPlatform(320, 240); }
    size_t TopLevelWindows() { return win::user_internal::ChildrenTopFirst(0).size(); }
};

// Records the owner of the first dialog that the dialog loop shows, then lets it be cancelled.
HWND SeenDialog = 0;
HWND SeenOwner = 0;
HWND NotADialog = 0;  // the would-be owner, whose own painting also passes the dialog loop
HOOKPROC NextFilter = nullptr;
LRESULT RecordingFilter(int16_t code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg && msg->hwnd && SeenDialog == 0) {
        HWND top = msg->hwnd;
        while ((static_cast<DWORD>(GetWindowLong(top, GWL_STYLE)) & WS_CHILD) && GetParent(top)) top = GetParent(top);
        if (top != NotADialog) {
            SeenDialog = top;
            SeenOwner = win::user_internal::GetOwner(top);
        }
    }
    return DefHookProc(code, wParam, lParam, &NextFilter);
}

TEST_F(StartUpTest, CommandLineSelectsTheMode) {
    struct Case {
        const char* line;
        bool saver;
    };
    const Case cases[] = {
        {"/s", true},  {"-s", true},   {"s", true},   {"/S", true},    {"-S", true},  {"S", true},
        {"/c", false}, {"-C", false},  {"c", false},  {"", false},     {"/s ", false}, {" /s", false},
        {"/s x", false}, {"/a", false}, {"/p 1234", false}, {"//s", false},
    };
    for (const Case& c : cases) {
        // With a previous instance, saver mode shows nothing and ends with 0 at once; configure mode
        // runs its dialog, which ends when the input runs out, with 1.
        const int16_t code = SaverWinMain(1, 1, c.line, SW_SHOWNORMAL);
        EXPECT_EQ(code, c.saver ? 0 : 1) << '"' << c.line << '"';
        EXPECT_EQ(SaverWindow, 0) << '"' << c.line << '"';
    }
}

TEST_F(StartUpTest, SecondInstanceInSaverModeMakesNoWindow) {
    EXPECT_EQ(SaverWinMain(1, 1, "/s", SW_SHOWNORMAL), 0);
    EXPECT_EQ(TopLevelWindows(), 0u);
}

TEST_F(StartUpTest, SaverModeRunsUntilWokenAndExitsWithZero) {
    WriteProfile("Screen Saver.Korvane", "introType", "-3");
    win::backend::Event key;
    key.type = win::backend::EventType::KeyDown;
    key.vk = 'A';
    backend_->At(1000, key);
    EXPECT_EQ(SaverWinMain(1, 0, "/s", SW_HIDE), 0);
    EXPECT_GE(backend_->Now(), 1000u);
    EXPECT_FALSE(IsWindow(SaverWindow));
}

TEST_F(StartUpTest, SaverWindowCoversTheScreen) {
    ModuleInstance = 1;
    LoadString(1, 1007, SaverSection, sizeof SaverSection);
    ASSERT_EQ(CreateSaverWindow(1, 0), 1);
    RECT r;
    GetWindowRect(SaverWindow, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_TRUE(IsWindowVisible(SaverWindow));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(SaverWindow, GWL_EXSTYLE)) & WS_EX_TOPMOST, WS_EX_TOPMOST);
}

// Each run is its own test: a configure run that ends on the input running out leaves the quit
// message behind, as a finished program would.
class ConfigureOwnerTest : public StartUpTest {
protected:
    void RunWithActiveWindow(const char* commandLine) {
        SeenDialog = SeenOwner = 0;
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "Owner";
        RegisterClass(&wc);
        active_ = CreateWindowEx(0, "Owner", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
        SetActiveWindow(active_);
        ASSERT_EQ(GetActiveWindow(), active_);
        NotADialog = active_;
        NextFilter = SetWindowsHook(WH_MSGFILTER, &RecordingFilter);
        EXPECT_EQ(SaverWinMain(1, 0, commandLine, SW_SHOWNORMAL), 1);
        UnhookWindowsHook(WH_MSGFILTER, &RecordingFilter);
        EXPECT_NE(SeenDialog, 0);
    }
    HWND active_ = 0;
};

TEST_F(ConfigureOwnerTest, ConfigureSwitchOwnsTheDialogByTheActiveWindow) {
    RunWithActiveWindow("/c");
    EXPECT_EQ(SeenOwner, active_);
}

TEST_F(ConfigureOwnerTest, AnyOtherCommandLineShowsTheDialogWithoutOwner) {
    RunWithActiveWindow("config");
    EXPECT_EQ(SeenOwner, 0);
}

TEST_F(StartUpTest, NoProcedureInstanceForTheConfigureDialogEndsWithZero) {
    win::port::SetProcInstancesAvailable(false);
    EXPECT_EQ(SaverWinMain(1, 0, "/c", SW_SHOWNORMAL), 0);
    EXPECT_EQ(HelpHook, nullptr);
}

TEST_F(StartUpTest, HelpMessageIsRegisteredUnderTheSaverSection) {
    SaverWinMain(1, 1, "/s", SW_SHOWNORMAL);
    EXPECT_STREQ(SaverSection, "Screen Saver.Korvane Dur6");
    EXPECT_NE(HelpMessage, 0);
    EXPECT_EQ(HelpMessage, RegisterWindowMessage("Screen Saver.Korvane Dur6"));
    EXPECT_EQ(HelpFilterInstance, &HELPMESSAGEFILTERHOOKFUNCTION);
}

TEST_F(StartUpTest, NoHelpMessageMeansNoFilter) {
    win::port::SetRegisterWindowMessageFails(true);
    SaverWinMain(1, 1, "/s", SW_SHOWNORMAL);
    EXPECT_EQ(HelpMessage, 0);
    EXPECT_EQ(HelpFilterInstance, nullptr);
}

}  // namespace
