// The configure dialog: what it shows, what OK and Abbruch store, the protection box, the
// change-password dialog and the focus after it.
#include "tests/module/configure/configure_fixture.h"

namespace {

using configure_test::ConfigureTest;
using configure_test::ConfigureDialog;
using configure_test::kInterval;
using configure_test::kProtection;
using configure_test::kSetPassword;

// The At and Script steps are only scheduled here and run while RunDialog has the dialog open. So
// all of them are set up before that call, and the last one has to close the dialog.
TEST_F(ConfigureTest, OpensWithDefaultsWithoutAProfile) {
    At(100, [&] {
        EXPECT_EQ(ItemText(kInterval), "250");
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 0u);
        EXPECT_FALSE(IsWindowEnabled(Item(kSetPassword)));
        // The dialog manager put the focus on the first tab stop.
        EXPECT_EQ(GetFocus(), Item(kInterval));
    });
    Script("200 key esc");
    EXPECT_EQ(RunDialog(), FALSE);
    // Reading creates nothing, and Abbruch writes nothing.
    EXPECT_FALSE(ProfileExists());
}

TEST_F(ConfigureTest, BoxEnablesSetPasswordAndAbbruchLeavesTheFileAlone) {
    // The comment line, the blanks around the equals sign and the foreign section would show any
    // rewriting, since the file is compared byte for byte at the end.
    const std::string before =
        "; hand-written\r\n[Screen Saver.Korvane Dur6]\r\nSpeed = 1000\r\n\r\n[Other]\r\nkey=value\r\n";
    WriteProfileText(before);
    // The mnemonic ticks the box and moves the focus to it; Space then unticks it.
    Script("100 key k alt\n200 key space\n300 key k alt\n400 key esc\n");
    At(150, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 1u);
        EXPECT_TRUE(IsWindowEnabled(Item(kSetPassword)));
        // The global follows the box at each click, before OK, so Abbruch protects only the file
        // and not this variable.
        EXPECT_EQ(PasswordProtected, 1);
        EXPECT_EQ(GetFocus(), Item(kProtection));
    });
    At(250, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 0u);
        EXPECT_FALSE(IsWindowEnabled(Item(kSetPassword)));
        EXPECT_EQ(PasswordProtected, 0);
        EXPECT_EQ(ItemText(kInterval), "1000");
    });
    // The third toggle leaves the box ticked against a file without PWProtected, so there is an
    // unsaved change for Abbruch to drop.
    At(350, [&] { EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 1u); });
    EXPECT_EQ(RunDialog(), FALSE);
    EXPECT_EQ(ProfileText(), before);
}

TEST_F(ConfigureTest, MouseTicksTheBoxAndOpensTheChangePasswordDialog) {
    // The control exists only once the dialog is up, so the click is arranged from inside a step,
    // for a time a little later than that step.
    At(100, [&] { ClickOn(Item(kProtection), 110); });
    At(200, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 1u);
        EXPECT_TRUE(IsWindowEnabled(Item(kSetPassword)));
        ClickOn(Item(kSetPassword), 210);
    });
    At(300, [&] { EXPECT_EQ(GetWindow(GetActiveWindow(), GW_OWNER), ConfigureDialog); });
    Script("400 key esc");
    At(500, [&] {
        EXPECT_EQ(GetFocus(), Item(IDOK));
        ClickOn(Item(kProtection), 510);
    });
    At(600, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 0u);
        EXPECT_FALSE(IsWindowEnabled(Item(kSetPassword)));
        ClickOn(Item(IDOK), 610);
    });
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("PWProtected"), "0");
}

TEST_F(ConfigureTest, AbbruchButtonAndItsMnemonicWriteNothing) {
    // A changed field gives Abbruch something to lose, and with no profile beforehand any write at
    // all would create the file.
    At(100, [&] { SetDlgItemText(ConfigureDialog, kInterval, "75"); });
    Script("200 key a alt");
    EXPECT_EQ(RunDialog(), FALSE);
    EXPECT_FALSE(ProfileExists());
}

// There is no file at first, and a key that is absent reads as <missing>, so these values show
// that the defaults were really written.
TEST_F(ConfigureTest, OkWritesBothKeysEvenWhenNothingChanged) {
    Script("100 key return");
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("Speed"), "250");
    EXPECT_EQ(Stored("PWProtected"), "0");
}

TEST_F(ConfigureTest, OkKeepsTheRestOfTheFile) {
    // The first section's name is the beginning of the second's, so a loose match would hit the
    // wrong one. Speed is absent and gets added with its default.
    WriteProfileText("[Screen Saver.Korvane]\r\nintroType=3\r\n[Screen Saver.Korvane Dur6]\r\nPWProtected=1\r\n");
    At(100, [&] { ClickOn(Item(IDOK), 110); });
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("Speed"), "250");
    EXPECT_EQ(Stored("PWProtected"), "1");
    char intro[8] = {};
    GetPrivateProfileString("Screen Saver.Korvane", "introType", "", intro, sizeof intro, "control.ini");
    EXPECT_STREQ(intro, "3");
}

TEST_F(ConfigureTest, TypedIntervalAndTickedBoxAreStored) {
    // End puts the caret behind the 250, so that Backspace has digits to delete. Four presses for
    // three digits leave one that finds the field already empty.
    Script(
        "100 key end\n"
        "+10 key back\n+10 key back\n+10 key back\n+10 key back\n"
        "+10 text 75\n"
        "+10 key k alt\n"
        "+50 key return\n");
    At(150, [&] { EXPECT_EQ(ItemText(kInterval), "75"); });
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("Speed"), "75");
    EXPECT_EQ(Stored("PWProtected"), "1");
    // Reads the file back into the globals, so the test covers the round trip and not just the
    // stored text.
    ReadSaverSettings();
    EXPECT_EQ(Speed, 75);
    EXPECT_EQ(PasswordProtected, 1);
}

// An empty field counts as 0. It neither falls back to the default 250 nor keeps the earlier
// value.
TEST_F(ConfigureTest, ClearedIntervalStoresZero) {
    Script("100 key end\n+10 key back\n+10 key back\n+10 key back\n+10 key back\n+50 key return\n");
    At(180, [&] { EXPECT_EQ(ItemText(kInterval), ""); });
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("Speed"), "0");
}

struct IntervalCase {
    const char* stored;  // in the profile before the dialog, or nullptr
    const char* typed;   // put into the field, or nullptr
    const char* shown;
    const char* written;
};
// Names a row by its stored value, or else its typed one, so each row has to set at least one of
// the two; with both null this would stream a null pointer.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << (c.stored ? "stored_" : "typed_") << (c.stored ? c.stored : c.typed);
}

class IntervalTable : public ConfigureTest, public ::testing::WithParamInterface<IntervalCase> {};

// The interval is a 16-bit value, shown unsigned and written signed: 40000 is written as 40000 -
// 65536 = -25536, and 65535 as -1. Typed text that is no number from 0 to 65535 is written as 0;
// 70000 does not wrap to 4464.
TEST_P(IntervalTable, IsShownUnsignedAndWrittenSigned) {
    const IntervalCase& c = GetParam();
    if (c.stored) WritePrivateProfileString(configure_test::kSection, "Speed", c.stored, "control.ini");
    At(100, [&] {
        // Checked before the typed text goes in, so rows without a stored value expect the default
        // 250 here.
        EXPECT_EQ(ItemText(kInterval), c.shown);
        if (c.typed) SetDlgItemText(ConfigureDialog, kInterval, c.typed);
    });
    Script("200 key return");
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("Speed"), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IntervalTable,
    ::testing::Values(IntervalCase{"40000", nullptr, "40000", "-25536"},
                      IntervalCase{"-25536", nullptr, "40000", "-25536"},
                      IntervalCase{"0", nullptr, "0", "0"},
                      IntervalCase{nullptr, "65535", "250", "-1"},
                      IntervalCase{nullptr, "32768", "250", "-32768"},
                      IntervalCase{nullptr, "70000", "250", "0"},
                      IntervalCase{nullptr, "12ab", "250", "0"},
                      IntervalCase{nullptr, "-5", "250", "0"}));

// OK turns the stored 40000 into -25536, and the saver's own reading has to bring that back as
// 40000.
TEST_F(ConfigureTest, FortyThousandReadsBackAsFortyThousand) {
    WritePrivateProfileString(configure_test::kSection, "Speed", "40000", "control.ini");
    Script("100 key return");
    EXPECT_EQ(RunDialog(), TRUE);
    ReadSaverSettings();
    EXPECT_EQ(Speed, 40000);
}

// A flag other than 0 and 1 only comes from a hand-edited file; it shows as on, and one click
// turns it off.
struct HandEditedCase {
    const char* what;
    bool click;
    const char* key;  // how the dialog is left
    const char* written;
};
void PrintTo(const HandEditedCase& c, std::ostream* os) {
    *os << (c.click ? "clicked_" : "untouched_") << (std::string(c.key) == "esc" ? "abbruch" : "ok");
}

class HandEditedFlag : public ConfigureTest, public ::testing::WithParamInterface<HandEditedCase> {};

// The untouched 5 becomes a plain 1 on OK, and a click makes it 0. In the Abbruch row the click
// changes only the dialog, so the file still says 5.
TEST_P(HandEditedFlag, ShowsAsOnAndOneClickTurnsItOff) {
    const HandEditedCase& c = GetParam();
    WritePrivateProfileString(configure_test::kSection, "PWProtected", "5", "control.ini");
    At(100, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), 1u);
        EXPECT_TRUE(IsWindowEnabled(Item(kSetPassword)));
    });
    if (c.click) Script("110 key k alt");
    At(200, [&] {
        EXPECT_EQ(IsDlgButtonChecked(ConfigureDialog, kProtection), c.click ? 0u : 1u) << c.what;
        EXPECT_EQ(IsWindowEnabled(Item(kSetPassword)) != 0, !c.click) << c.what;
    });
    Script(std::string("300 key ") + c.key);
    // The result goes unchecked because the rows leave the dialog in different ways; the stored
    // value tells them apart.
    RunDialog();
    EXPECT_EQ(Stored("PWProtected"), c.written) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Flag, HandEditedFlag,
                         ::testing::Values(HandEditedCase{"OK untouched stores plain on", false, "return", "1"},
                                           HandEditedCase{"a click turns it off", true, "return", "0"},
                                           HandEditedCase{"Abbruch keeps the file's value", true, "esc", "5"}));

TEST_F(ConfigureTest, FocusIsOnOkAfterTheChangePasswordDialog) {
    WritePrivateProfileString(configure_test::kSection, "PWProtected", "1", "control.ini");
    Script("100 key s alt");
    // Kept outside the steps and captured by reference, so the step at 500 can ask whether the
    // window found at 300 is gone.
    HWND changeDialog = 0;
    At(300, [&] {
        changeDialog = GetActiveWindow();
        EXPECT_NE(changeDialog, ConfigureDialog);
        // The caption is in the single-byte Windows character set, where C4 is the capital A
        // umlaut. The escape ends at the n, which is no hex digit.
        EXPECT_EQ(Caption(changeDialog), "\xC4ndere Kennwort...");
        EXPECT_EQ(GetWindow(changeDialog, GW_OWNER), ConfigureDialog);
        EXPECT_FALSE(IsWindowEnabled(ConfigureDialog));
    });
    Script("400 key esc");
    At(500, [&] {
        EXPECT_FALSE(IsWindow(changeDialog));
        EXPECT_EQ(GetActiveWindow(), ConfigureDialog);
        EXPECT_EQ(GetFocus(), Item(IDOK));
        // DM_GETDEFID returns the button's id in the low word and a flag in the high word, so only
        // the low word is compared.
        EXPECT_EQ(LOWORD(static_cast<DWORD>(SendMessage(ConfigureDialog, DM_GETDEFID, 0, 0))), IDOK);
    });
    // Enter now means OK.
    Script("600 key return");
    EXPECT_EQ(RunDialog(), TRUE);
    EXPECT_EQ(Stored("PWProtected"), "1");
}

TEST_F(ConfigureTest, RefusedProcedureInstancesOpenNothing) {
    // Without the filter F1 would open nothing anyway, and without the ticked box the password
    // button would be disabled; either attempt would then prove nothing.
    InstallHelpFilter();
    WritePrivateProfileString(configure_test::kSection, "PWProtected", "1", "control.ini");
    At(100, [&] {
        // Refused only once the configure dialog is open, so the refusal meets the three later
        // attempts: Alt+S at 110, the Info click at 150 and F1 at 200.
        win::port::SetProcInstancesAvailable(false);
        ClickOn(Item(configure_test::kInfo), 150);
    });
    Script("110 key s alt\n200 key f1");
    At(300, [&] {
        EXPECT_EQ(GetActiveWindow(), ConfigureDialog);
        // A modal box disables its owner, so a failed opening must not leave the configure dialog
        // disabled.
        EXPECT_TRUE(IsWindowEnabled(ConfigureDialog));
    });
    Script("400 key esc");
    EXPECT_EQ(RunDialog(), FALSE);
}

}  // namespace
