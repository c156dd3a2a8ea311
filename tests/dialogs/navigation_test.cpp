// Keyboard navigation: Tab order, Enter and the default button, Esc, mnemonics, Space on buttons,
// arrows within a group, WM_NEXTDLGCTL, and the system menu's Close.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// Drives dialogs by scripted keys and checks where the focus goes and which command ids arrive.
// Keys and probes share one timeline in milliseconds and are set up before RunDialog, which blocks
// until the dialog ends; probes are placed between two keys to read the state the first one left.
// With Recording({}) the dialog stays open when a command arrives, so a last probe has to end it,
// while plain Recording() lets a command such as IDCANCEL end it and become the result. Ids gather
// in commands_ and are read through CommandIds.
class NavigationTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        CreateOwner();
    }

    // Presses `key` `count` times, 100 ms apart, noting the focused control's id after each press.
    std::vector<int16_t> FocusTrail(uint16_t templateId, const std::string& key, int count) {
        std::vector<int16_t> trail;
        std::string script;
        for (int i = 0; i < count; ++i) {
            script += std::to_string(100 * (i + 1)) + " key " + key + "\n";
            // Reads the focus halfway to the next press. For a count of 3 the keys come at 100,
            // 200 and 300, the readings at 150, 250 and 350, and the dialog ends at 400.
            Probe(static_cast<uint64_t>(100 * (i + 1) + 50), [&] { trail.push_back(GetDlgCtrlID(GetFocus())); });
        }
        Script(script);
        Probe(static_cast<uint64_t>(100 * (count + 1)), [] { EndDialog(GetActiveWindow(), 0); });
        RunDialog(templateId, Recording({}));
        return trail;
    }

    // The ids that Enter sends after `setup` ran in WM_INITDIALOG.
    std::vector<WPARAM> EnterAfter(uint16_t templateId, std::function<void(HWND)> setup, const std::string& keys) {
        Script(keys);
        // Ends the dialog whatever the keys did, so `keys` must be finished before 2000.
        Probe(2000, [] { EndDialog(GetActiveWindow(), 0); });
        Proc record = Recording({});
        RunDialog(templateId, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            // The recording procedure sees each message first and its answer is returned
            // unchanged, so `setup` adds to WM_INITDIALOG without altering how the dialog starts.
            const BOOL r = record(dialog, message, wParam, lParam);
            if (message == WM_INITDIALOG) setup(dialog);
            return r;
        });
        return CommandIds();
    }
};

TEST_F(NavigationTest, TabFollowsTheTemplateOrderAndWraps) {
    // The focus starts in 101, which is why the first Tab gives 1. The sixth press is back at 101
    // and the seventh starts the second round.
    EXPECT_EQ(FocusTrail(2003, "tab", 7), (std::vector<int16_t>{1, 2, 111, 108, 109, 101, 1}));
}

TEST_F(NavigationTest, ShiftTabGoesBackwards) {
    // The first step back from 101 wraps straight to the last tab stop, 109.
    EXPECT_EQ(FocusTrail(2003, "tab shift", 7), (std::vector<int16_t>{109, 108, 111, 2, 1, 101, 109}));
}

TEST_F(NavigationTest, TabSkipsDisabledControls) {
    Script("100 key tab\n200 key tab\n");
    std::vector<int16_t> trail;
    Probe(150, [&] { trail.push_back(GetDlgCtrlID(GetFocus())); });
    Probe(250, [&] {
        trail.push_back(GetDlgCtrlID(GetFocus()));
        EndDialog(GetActiveWindow(), 0);
    });
    RunDialog(2001, [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        // With OK disabled, Tab goes from the edit 107 to Cancel, and the next Tab wraps to 107.
        if (message == WM_INITDIALOG) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return message == WM_INITDIALOG;
    });
    EXPECT_EQ(trail, (std::vector<int16_t>{2, 107}));
}

TEST_F(NavigationTest, EnterSendsTheDefaultButtonsId) {
    // The edit has the focus here, so Enter falls to the dialog's default button.
    EXPECT_EQ(EnterAfter(2001, [](HWND) {}, "100 key return\n"), (std::vector<WPARAM>{IDOK}));
}

TEST_F(NavigationTest, SetDefIdChangesWhatEnterSends) {
    HWND ok = 0, cancel = 0;
    EXPECT_EQ(EnterAfter(
                  2000,
                  [&](HWND dialog) {
                      // DM_SETDEFID has to change the stored id and also move the default look
                      // from OK to Cancel; the checks below cover both.
                      SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
                      ok = GetDlgItem(dialog, IDOK);
                      cancel = GetDlgItem(dialog, IDCANCEL);
                      // The id is in the low word of the answer; the high word holds a flag that
                      // says there is one.
                      EXPECT_EQ(LOWORD(static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0))), IDCANCEL);
                      EXPECT_EQ(StyleOf(cancel) & 0x0F, BS_DEFPUSHBUTTON);
                      EXPECT_EQ(StyleOf(ok) & 0x0F, BS_PUSHBUTTON);
                  },
                  "100 key return\n"),
              (std::vector<WPARAM>{IDCANCEL}));
}

TEST_F(NavigationTest, EnterOnADisabledDefaultButtonDoesNothing) {
    // The empty list shows that Enter neither clicks the disabled button nor falls back to another
    // one.
    EXPECT_TRUE(EnterAfter(2000, [](HWND dialog) { EnableWindow(GetDlgItem(dialog, IDOK), FALSE); },
                           "100 key return\n")
                    .empty());
}

TEST_F(NavigationTest, FocusedPushButtonIsTheDefaultWhileItHasTheFocus) {
    // Tab from the interval field: OK, Cancel, Info; Enter on Info sends Info; tab on to the check
    // box and Enter sends OK again.
    DWORD infoStyle = 0, okStyleOnInfo = 0, okStyleLater = 0, infoStyleLater = 0;
    // At 450 the third Tab, sent at 300, has reached Info, and Enter does not follow until 500.
    Probe(450, [&] {
        HWND dialog = GetActiveWindow();
        infoStyle = StyleOf(GetDlgItem(dialog, 111)) & 0x0F;
        okStyleOnInfo = StyleOf(GetDlgItem(dialog, IDOK)) & 0x0F;
    });
    // At 750 the Tab at 600 has moved on to the check box, which cannot be a default button, so
    // the role must be back with OK before Enter at 800.
    Probe(750, [&] {
        HWND dialog = GetActiveWindow();
        infoStyleLater = StyleOf(GetDlgItem(dialog, 111)) & 0x0F;
        okStyleLater = StyleOf(GetDlgItem(dialog, IDOK)) & 0x0F;
    });
    EXPECT_EQ(EnterAfter(2003, [](HWND) {}, "100 key tab\n200 key tab\n300 key tab\n500 key return\n600 key tab\n800 key return\n"),
              (std::vector<WPARAM>{111, IDOK}));
    EXPECT_EQ(infoStyle, BS_DEFPUSHBUTTON);
    EXPECT_EQ(okStyleOnInfo, BS_PUSHBUTTON);
    EXPECT_EQ(infoStyleLater, BS_PUSHBUTTON);
    EXPECT_EQ(okStyleLater, BS_DEFPUSHBUTTON);
}

TEST_F(NavigationTest, EscapeSendsCancel) {
    Script("100 key escape\n");
    EXPECT_EQ(RunDialog(2002, Recording()), IDCANCEL);
    EXPECT_EQ(CommandIds(), (std::vector<WPARAM>{IDCANCEL}));
}

TEST_F(NavigationTest, EscapeWithADisabledCancelButtonDoesNothing) {
    // Escape stands for a click on Cancel, so it is ignored while that button is disabled, and the
    // probe at 2000 ends the dialog.
    EXPECT_TRUE(EnterAfter(2001, [](HWND dialog) { EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE); },
                           "100 key escape\n")
                    .empty());
}

TEST_F(NavigationTest, MnemonicOfALabelFocusesTheControlAfterIt) {
    // In the prompt, Tab to OK, then Alt+K ("&Kennwort:") brings the focus back to the edit.
    Script("100 key tab\n200 key k alt\n");
    int16_t before = 0, after = 0;
    Probe(150, [&] { before = GetDlgCtrlID(GetFocus()); });
    Probe(300, [&] {
        after = GetDlgCtrlID(GetFocus());
        EndDialog(GetActiveWindow(), 0);
    });
    RunDialog(2001, Recording({}));
    EXPECT_EQ(before, IDOK);
    EXPECT_EQ(after, 107);
    // A label's mnemonic moves the focus without clicking anything, so no command may arrive.
    EXPECT_TRUE(CommandIds().empty());
}

TEST_F(NavigationTest, MnemonicOfADisabledLabelDoesNothing) {
    Script("100 key tab\n200 key n alt\n");
    int16_t after = 0;
    Probe(300, [&] {
        // Read after Alt+N at 200; a working mnemonic would have taken the focus away from 106.
        after = GetDlgCtrlID(GetFocus());
        EndDialog(GetActiveWindow(), 0);
    });
    RunDialog(2000, [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        EnableWindow(GetDlgItem(dialog, 101), FALSE);
        EnableWindow(GetDlgItem(dialog, 105), FALSE);
        return TRUE;
    });
    // Focus started in 104, Tab went on to 106 (105 is disabled), and Alt+N changed nothing.
    EXPECT_EQ(after, 106);
}

TEST_F(NavigationTest, ButtonMnemonicClicksIt) {
    // Alt+A in the prompt's edit is Abbruch; a plain letter while a button has the focus works too.
    Script("100 key a alt\n");
    EXPECT_EQ(RunDialog(2001, Recording()), IDCANCEL);
    // commands_ keeps its entries from one dialog to the next, so the first run's IDCANCEL would
    // spoil the list checked below.
    commands_.clear();
    // Tab first leaves the edit, which would take a plain "i" as text; on a button the letter acts
    // as the mnemonic of 111. That command leaves the dialog open, so Escape is needed to end it.
    Script("100 key tab\n200 key i\n300 key escape\n");
    EXPECT_EQ(RunDialog(2003, Recording()), IDCANCEL);
    EXPECT_EQ(CommandIds(), (std::vector<WPARAM>{111, IDCANCEL}));
}

TEST_F(NavigationTest, PlainLettersGoToTheEditNotToMnemonics) {
    // K and A are both mnemonics in this prompt when pressed with Alt; without it they must end up
    // as text in the focused edit.
    Script("100 text ka\n200 key return\n");
    std::string typed;
    RunDialog(2001, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) return TRUE;
        if (message == WM_COMMAND && wParam == IDOK) {
            char buffer[32];
            // The text is fetched before EndDialog, because the edit is gone once RunDialog has
            // returned.
            GetDlgItemText(dialog, 107, buffer, sizeof buffer);
            typed = buffer;
            EndDialog(dialog, 1);
        }
        return message == WM_COMMAND;
    });
    EXPECT_EQ(typed, "ka");
}

TEST_F(NavigationTest, SpaceClicksTheFocusedButton) {
    // Two Tabs lead from the edit past OK to Cancel, and Space clicks it there.
    Script("100 key tab\n200 key tab\n300 key space\n");
    EXPECT_EQ(RunDialog(2001, Recording()), IDCANCEL);
    EXPECT_EQ(CommandIds(), (std::vector<WPARAM>{IDCANCEL}));
}

TEST_F(NavigationTest, ArrowsMoveWithinTheGroup) {
    // OK starts the group of the buttons; Down from OK goes to Abbruch, Up from OK wraps to the last.
    Script("100 key tab\n200 key down\n300 key up\n400 key up\n");
    std::vector<int16_t> trail;
    // One reading after each arrow key: Down goes from 1 to 2, the first Up returns to 1 and the
    // second wraps to 109.
    for (int t : {250, 350, 450}) Probe(static_cast<uint64_t>(t), [&] { trail.push_back(GetDlgCtrlID(GetFocus())); });
    Probe(500, [] { EndDialog(GetActiveWindow(), 0); });
    RunDialog(2003, Recording({}));
    EXPECT_EQ(trail, (std::vector<int16_t>{2, 1, 109}));
}

TEST_F(NavigationTest, NextDlgCtlByHandleAndByDirection) {
    std::vector<int16_t> trail;
    RunDialog(2003, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        SetFocus(GetDlgItem(dialog, 101));
        // A non-zero lParam says that wParam is the handle of the control to focus.
        SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, 109), 1);
        trail.push_back(GetDlgCtrlID(GetFocus()));
        // With lParam 0, wParam gives the direction: 0 is forward, which wraps from 109 to 101,
        // and 1 below is backward, which returns to 109.
        SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);
        trail.push_back(GetDlgCtrlID(GetFocus()));
        SendMessage(dialog, WM_NEXTDLGCTL, 1, 0);
        trail.push_back(GetDlgCtrlID(GetFocus()));
        EndDialog(dialog, 0);
        // FALSE keeps the dialog from setting the focus after the procedure has moved it.
        return FALSE;
    });
    EXPECT_EQ(trail, (std::vector<int16_t>{109, 101, 109}));
}

TEST_F(NavigationTest, TabNavigationHelpers) {
    RunDialog(2003, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        HWND edit = GetDlgItem(dialog, 101), ok = GetDlgItem(dialog, IDOK), setPw = GetDlgItem(dialog, 109);
        // With no control to start from, the search yields the first tab stop.
        EXPECT_EQ(GetNextDlgTabItem(dialog, 0, FALSE), edit);
        EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), ok);
        // Backwards from the first tab stop the search wraps to the last one, 109.
        EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), setPw);
        // From here on 109 is passed over, so the search backwards gives 108. The group checks
        // below depend on this as well.
        EnableWindow(setPw, FALSE);
        EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), GetDlgItem(dialog, 108));
        // The group that OK starts runs to the end; the group box is skipped.
        EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 111), FALSE), GetDlgItem(dialog, 108));
        // Backwards from the group's first member wraps to its last usable one. That is 108 here,
        // where the arrow test with 109 enabled reached 109.
        EXPECT_EQ(GetNextDlgGroupItem(dialog, ok, TRUE), GetDlgItem(dialog, 108));
        EndDialog(dialog, 0);
        return TRUE;
    });
}

// Groups the tests about closing. They send Close or its key at 100 and keep a probe at 1000 that
// ends the dialog with 99, so 99 as the result means that closing had no effect, and IDCANCEL that
// it became Cancel.
class CloseTest : public NavigationTest {};

TEST_F(CloseTest, CloseCommandBecomesCancel) {
    Probe(100, [] { SendMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    Probe(1000, [] { EndDialog(GetActiveWindow(), 99); });
    EXPECT_EQ(RunDialog(2002, Recording()), IDCANCEL);
}

TEST_F(CloseTest, GreyedCloseDoesNothing) {
    Probe(100, [] { SendMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    // A WM_CLOSE sent directly skips the system menu command, yet it must respect the greyed entry
    // too.
    Probe(150, [] { SendMessage(GetActiveWindow(), WM_CLOSE, 0, 0); });
    Probe(1000, [] { EndDialog(GetActiveWindow(), 99); });
    Proc record = Recording();
    EXPECT_EQ(RunDialog(2001,
                  [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
                      // Greyed during WM_INITDIALOG, so the menu is already changed when the
                      // probes at 100 and 150 run.
                      if (message == WM_INITDIALOG)
                          EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
                      return record(dialog, message, wParam, lParam);
                  }),
              99);
    EXPECT_TRUE(CommandIds().empty());
}

TEST_F(CloseTest, RevertedMenuClosesAgain) {
    Probe(100, [] {
        HWND dialog = GetActiveWindow();
        // TRUE resets the system menu to its default state and returns no handle. That undoes the
        // greying done in WM_INITDIALOG, so the Close sent next works.
        EXPECT_EQ(GetSystemMenu(dialog, TRUE), 0);
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    Probe(1000, [] { EndDialog(GetActiveWindow(), 99); });
    Proc record = Recording();
    EXPECT_EQ(RunDialog(2001,
                  [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
                      if (message == WM_INITDIALOG)
                          EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
                      return record(dialog, message, wParam, lParam);
                  }),
              IDCANCEL);
}

TEST_F(CloseTest, DialogProcedureThatHandlesCloseKeepsTheDialog) {
    Probe(100, [] { SendMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    Probe(1000, [] { EndDialog(GetActiveWindow(), 99); });
    Proc record = Recording();
    EXPECT_EQ(RunDialog(2002,
                  [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
                      // TRUE claims the message, so the default handling that would turn Close
                      // into IDCANCEL does not run.
                      if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) return TRUE;
                      return record(dialog, message, wParam, lParam);
                  }),
              99);
    // No command may be recorded either: the procedure stopped Close before it became one.
    EXPECT_TRUE(commands_.empty());
}

TEST_F(CloseTest, AltF4ClosesTheDialog) {
    Script("100 key f4 alt\n");
    Probe(1000, [] { EndDialog(GetActiveWindow(), 99); });
    // The key has to take the same way as the menu's Close and arrive as IDCANCEL, well before the
    // probe at 1000.
    EXPECT_EQ(RunDialog(2002, Recording()), IDCANCEL);
}

}  // namespace
