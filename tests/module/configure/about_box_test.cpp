// The About box: opened by the Info button and by F1 anywhere in the configure dialog, modal to
// it, closed by OK, Enter or Esc, deaf to F1 itself.
#include "tests/module/configure/configure_fixture.h"

namespace {

using configure_test::ConfigureDialog;
using configure_test::ConfigureTest;
using configure_test::kAboutCaption;

class AboutBoxTest : public ConfigureTest {
protected:
    void SetUp() override {
        ConfigureTest::SetUp();
        InstallHelpFilter();
    }
    // Checks at `at` that an About box owned by the configure dialog is the active window and
    // remembers it in about_.
    void ExpectAboutAt(uint64_t at) {
        At(at, [this] {
            about_ = GetActiveWindow();
            EXPECT_EQ(Caption(about_), kAboutCaption);
            EXPECT_EQ(GetWindow(about_, GW_OWNER), ConfigureDialog);
            EXPECT_FALSE(IsWindowEnabled(ConfigureDialog));
            EXPECT_EQ(CountWindows(kAboutCaption), 1);
        });
    }
    // Checks at `at` that the About box is gone and the configure dialog is back in charge.
    void ExpectBackAt(uint64_t at) {
        At(at, [this] {
            EXPECT_FALSE(IsWindow(about_));
            EXPECT_EQ(CountWindows(kAboutCaption), 0);
            EXPECT_EQ(GetActiveWindow(), ConfigureDialog);
            EXPECT_TRUE(IsWindowVisible(ConfigureDialog));
            EXPECT_TRUE(IsWindowEnabled(ConfigureDialog));
        });
    }
    HWND about_ = 0;
};

class F1InEveryControl : public AboutBoxTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(F1InEveryControl, OpensTheAboutBoxAndEscClosesOnlyIt) {
    const int16_t id = GetParam();
    WritePrivateProfileString(configure_test::kSection, "PWProtected", "1", "control.ini");
    At(100, [id] {
        SendMessage(ConfigureDialog, WM_NEXTDLGCTL, GetDlgItem(ConfigureDialog, id), 1);
        EXPECT_EQ(GetFocus(), GetDlgItem(ConfigureDialog, id));
    });
    Script("200 key f1");
    ExpectAboutAt(300);
    Script("400 key esc");
    ExpectBackAt(500);
    Script("600 key esc");
    EXPECT_EQ(RunDialog(), FALSE);
    EXPECT_EQ(Stored("Speed"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Controls, F1InEveryControl,
                         ::testing::Values(configure_test::kInterval, int16_t{IDOK}, int16_t{IDCANCEL},
                                           configure_test::kInfo, configure_test::kProtection,
                                           configure_test::kSetPassword));

TEST_F(AboutBoxTest, F1InTheAboutBoxDoesNothing) {
    Script("200 key f1");
    ExpectAboutAt(300);
    Script("400 key f1\n450 key f1 shift");
    At(500, [this] {
        EXPECT_EQ(GetActiveWindow(), about_);
        EXPECT_EQ(CountWindows(kAboutCaption), 1);
    });
    Script("600 key esc");
    ExpectBackAt(700);
    Script("800 key esc");
    RunDialog();
}

TEST_F(AboutBoxTest, QueuedHelpRequestsOpenOneAboutBox) {
    At(100, [] {
        PostMessage(ConfigureDialog, HelpMessage, 0, 0);
        PostMessage(ConfigureDialog, HelpMessage, 0, 0);
    });
    ExpectAboutAt(300);
    Script("400 key esc");
    ExpectBackAt(500);
    Script("600 key esc");
    RunDialog();
}

TEST_F(AboutBoxTest, InfoButtonOpensItAndOkClosesIt) {
    At(100, [this] { ClickOn(Item(configure_test::kInfo), 110); });
    ExpectAboutAt(200);
    At(250, [this] {
        // Commands other than OK and Abbruch are taken and leave the box open.
        SendMessage(about_, WM_COMMAND, 5, 0);
        EXPECT_TRUE(IsWindowVisible(about_));
        ClickOn(GetDlgItem(about_, IDOK), 260);
    });
    ExpectBackAt(400);
    Script("450 key i alt");
    ExpectAboutAt(500);
    Script("550 key return");
    ExpectBackAt(600);
    // The Info button has the focus since its click, so Enter would press it: OK by its mnemonic.
    Script("700 key o alt");
    EXPECT_EQ(RunDialog(), TRUE);
}

TEST_F(AboutBoxTest, WithoutAHelpMessageF1DoesNothing) {
    // No registered message: no filter, and message 0 is no help request.
    UnhookWindowsHook(WH_MSGFILTER, HelpFilterInstance);
    HelpFilterInstance = nullptr;
    HelpMessage = 0;
    Script("200 key f1");
    At(250, [] { PostMessage(ConfigureDialog, WM_NULL, 0, 0); });
    At(300, [] {
        EXPECT_EQ(GetActiveWindow(), ConfigureDialog);
        EXPECT_EQ(CountWindows(kAboutCaption), 0);
    });
    Script("400 key esc");
    RunDialog();
}

// The whole configure mode as the host runs it: the filter installed by SaverWinMain.
TEST_F(ConfigureTest, ConfigureModeAnswersF1WithTheAboutBox) {
    HWND dialog = 0;
    At(100, [&] {
        dialog = GetActiveWindow();
        EXPECT_EQ(Caption(dialog), configure_test::kConfigureCaption);
    });
    Script("200 key f1");
    At(300, [&] {
        EXPECT_EQ(Caption(GetActiveWindow()), kAboutCaption);
        EXPECT_EQ(GetWindow(GetActiveWindow(), GW_OWNER), dialog);
    });
    Script("400 key esc\n500 key return");
    configure_test::ArmProbes(probeWindow_);
    EXPECT_EQ(SaverWinMain(ModuleInstance, 0, "/c", SW_SHOWNORMAL), 1);
    EXPECT_EQ(Stored("Speed"), "250");
    EXPECT_EQ(Stored("PWProtected"), "0");
}

}  // namespace
