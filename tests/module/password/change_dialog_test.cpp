// The change-password dialog in both of its modes, driven by scripted input on the headless back
// end with the profile as the password store.
#include <algorithm>
#include <set>
#include <string>

#include "tests/module/password/dialog_fixture.h"

namespace {

using namespace password_test;

// A typical test sets up the stored password, queues keystrokes and probes at virtual times, and
// then opens the modal dialog through Run, which returns TRUE for a change that was made and FALSE
// for a cancelled one. The queueing has to come first, because Run does not return until the
// dialog has ended. Probes fire from the owner window's timer inside the dialog's own loop and
// copy what they see into the test's locals, which are checked afterwards. The controls' state
// travels as one View, compared with the constants for the dialog's modes, and a message box as
// one Box.
constexpr int16_t kOldEdit = 104, kNewEdit = 105, kConfirmEdit = 106;
constexpr int16_t kOldLabel = 100, kNewLabel = 101, kConfirmLabel = 102;

// The enabled state of every control the dialog switches, the default button and the focus.
struct View {
    bool oldEdit, oldLabel, newEdit, newLabel, confirmEdit, confirmLabel, ok;
    int16_t defaultButton;  // the push button drawn as the default one; 0 for none
    int16_t focus;
};

bool operator==(const View& a, const View& b) {
    return a.oldEdit == b.oldEdit && a.oldLabel == b.oldLabel && a.newEdit == b.newEdit &&
           a.newLabel == b.newLabel && a.confirmEdit == b.confirmEdit && a.confirmLabel == b.confirmLabel &&
           a.ok == b.ok && a.defaultButton == b.defaultButton && a.focus == b.focus;
}

std::ostream& operator<<(std::ostream& os, const View& v) {
    // Each pair of digits is an edit followed by its label, so "old 10" in a failure message means
    // that the edit is enabled while its label is not.
    return os << "old " << v.oldEdit << v.oldLabel << " new " << v.newEdit << v.newLabel << " confirm "
              << v.confirmEdit << v.confirmLabel << " ok " << v.ok << " default " << v.defaultButton << " focus "
              << v.focus;
}

// The button type sits in the low four bits of the style, so the other style bits are masked off
// before the comparison. OK is looked at first; if both buttons were drawn as default, OK would be
// reported.
int16_t DefaultButton(HWND dialog) {
    for (int16_t id : {IDOK, IDCANCEL}) {
        if ((GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) return id;
    }
    return 0;
}

View Look(HWND dialog) {
    auto on = [&](int16_t id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; };
    // The values are matched to the fields by position alone, so their order must follow the
    // declaration of View. Swapping two of the bools would still compile.
    return View{on(kOldEdit),     on(kOldLabel),     on(kNewEdit), on(kNewLabel), on(kConfirmEdit),
                on(kConfirmLabel), on(IDOK),         DefaultButton(dialog), GetDlgCtrlID(GetFocus())};
}

// Modes at a glance: which controls are on, the default button and the focus.
constexpr View kFreshNoPassword{false, false, true, true, true, true, false, IDCANCEL, kNewEdit};
// One typed character is enough to get here from the fresh state: OK comes on and takes over the
// default from Cancel, while the focus stays where it was.
constexpr View kNoPasswordWithText{false, false, true, true, true, true, true, IDOK, kNewEdit};
// OK is enabled although the old edit is still empty, so Enter can submit an empty old password;
// that entry is then refused as a wrong one.
constexpr View kFreshPasswordSet{true, true, false, false, false, false, true, IDOK, kOldEdit};
// Text in the old edit switches the new edits on whether or not it is the right password; the
// comparison waits for OK.
constexpr View kPasswordSetWithOld{true, true, true, true, true, true, true, IDOK, kOldEdit};

int TextLength(HWND dialog, int16_t id) { return GetWindowTextLength(GetDlgItem(dialog, id)); }

// Looks at the whole buffer instead of stopping at the first zero byte, so leftovers of a password
// behind a terminator would be found too.
bool AllZero(const char* buffer, size_t size) {
    return std::all_of(buffer, buffer + size, [](char c) { return c == 0; });
}

// What a probe saw of a message box.
struct Box {
    HWND window = 0;
    HWND owner = 0;
    std::string caption;
    // A set, because the order of the static controls does not matter to the tests; count() for a
    // given text is therefore 0 or 1.
    std::set<std::string> texts;
    bool handIcon = false;
};

// Takes whichever window is active, so a probe that ran with no box up would describe the dialog
// itself. Tests that must rule this out compare the window with the dialog's handle.
Box LookAtBox() {
    Box box;
    box.window = GetActiveWindow();
    box.owner = GetWindow(box.window, GW_OWNER);
    box.caption = TextOf(box.window);
    for (const std::string& t : StaticTexts(box.window)) box.texts.insert(t);
    for (HWND h : ChildrenOf(box.window)) {
        // System icons are shared, so loading the same one again gives the same handle and
        // comparing handles is enough.
        if (HasClass(h, "STATIC") && SendMessage(h, STM_GETICON, 0, 0) == LoadIcon(0, IDI_HAND)) box.handIcon = true;
    }
    return box;
}

class ChangeDialogTest : public DialogTest {
protected:
    void SetUp() override {
        // The base has to run first: it starts the platform, and the owner window takes its size
        // from the screen metrics.
        DialogTest::SetUp();
        CreateOwner();
    }

    int16_t Run() {
        const int16_t result = DialogBox(kInstance, MAKEINTRESOURCE(2000), owner_, &DLGCHANGEPASSWORD);
        // A dialog that ended early leaves later probes waiting. They hold references to the
        // test's locals and would otherwise fire in the next dialog that the same test opens.
        DropProbes();
        return result;
    }
    // Records the dialog's controls at `at`.
    void LookAt(uint64_t at, View& view) {
        // The view is captured by reference and filled only while Run is going on, so it has to
        // outlive that call.
        Probe(at, [&view] { view = Look(ActiveDialog()); });
    }
};

TEST_F(ChangeDialogTest, WithoutAPasswordOkWaitsForANewOneAndEnterCancels) {
    View fresh{}, typed{}, erased{};
    LookAt(50, fresh);
    Script("100 text a\n");
    LookAt(150, typed);
    Script("200 key back\n");
    LookAt(250, erased);
    // With the edit empty again OK is disabled and Cancel is the default button, so Enter ends the
    // dialog with FALSE.
    Script("300 key return\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(fresh, kFreshNoPassword);
    EXPECT_EQ(typed, kNoPasswordWithText);
    EXPECT_EQ(erased, kFreshNoPassword);
    EXPECT_EQ(StoredEntry(), "<missing>");
}

TEST_F(ChangeDialogTest, WithoutAPasswordTheOldEditCannotBeReached) {
    std::set<int16_t> focused;
    // Three stops are left, so four tabs go once round and one step further: from the new edit to
    // the confirmation, Cancel, the new edit and the confirmation again. Four steps back then
    // cover the same ring in the other direction, which catches a stop reachable one way only.
    for (int i = 1; i <= 8; ++i) {
        Script(std::to_string(i * 100) + (i <= 4 ? " key tab\n" : " key tab shift\n"));
        Probe(i * 100 + 50, [&] { focused.insert(GetDlgCtrlID(GetFocus())); });
    }
    Script("1000 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(focused, (std::set<int16_t>{kNewEdit, kConfirmEdit, IDCANCEL}))
        << "OK is disabled too while the new-password edit is empty";
}

TEST_F(ChangeDialogTest, WithAPasswordTheOldOneUnlocksTheNewEdits) {
    StorePassword("geheim");
    View fresh{}, withOld{}, afterNew{}, erased{};
    int newLength = -1;
    LookAt(50, fresh);
    Script("100 text x\n");
    LookAt(150, withOld);
    Script("200 key tab\n250 text neu\n");
    Probe(300, [&] { afterNew = Look(ActiveDialog()); });
    // Shift+Tab returns to the old edit, and the backspace removes its only character, which locks
    // the new edits again although one of them still holds text.
    Script("350 key tab shift\n400 key back\n");
    Probe(450, [&] {
        erased = Look(ActiveDialog());
        newLength = TextLength(ActiveDialog(), kNewEdit);
    });
    Script("500 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(fresh, kFreshPasswordSet);
    EXPECT_EQ(withOld, kPasswordSetWithOld);
    View expectedAfterNew = kPasswordSetWithOld;
    expectedAfterNew.focus = kNewEdit;
    EXPECT_EQ(afterNew, expectedAfterNew);
    EXPECT_EQ(erased, kFreshPasswordSet);
    EXPECT_EQ(newLength, 3) << "disabling keeps the text";
    EXPECT_EQ(StoredEntry(), StoredForm("geheim"));
}

TEST_F(ChangeDialogTest, AWrongOldPasswordEmptiesAllThreeEdits) {
    StorePassword("geheim");
    // The second script types nothing, and the third has the right letters in the other case plus
    // one more, so it fails for its extra character and not for its case.
    const char* const scripts[] = {
        "100 text falsch\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n400 key return\n",
        "400 key return\n",  // the old edit left empty
        "100 text GEHEIMX\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n400 key return\n",
    };
    for (const char* script : scripts) {
        Box box;
        View after{};
        int lengths = -1;
        HWND dialog = 0;
        Script(script);
        Probe(50, [&] { dialog = ActiveDialog(); });
        Probe(500, [&] { box = LookAtBox(); });
        Script("600 key return\n");
        Probe(700, [&] {
            after = Look(ActiveDialog());
            // Lengths are not negative, so a sum of 0 means that each of the three edits is empty.
            // The start value of -1 shows when the probe did not run.
            lengths = TextLength(ActiveDialog(), kOldEdit) + TextLength(ActiveDialog(), kNewEdit) +
                      TextLength(ActiveDialog(), kConfirmEdit);
        });
        Script("800 key escape\n");
        EXPECT_EQ(Run(), FALSE) << script;
        // Shows that the probe at 500 met a separate window, and so that the checks below are
        // about the box.
        EXPECT_NE(box.window, dialog);
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(box.caption, ChangePasswordCaption);
        EXPECT_EQ(box.texts.count(WrongOldPasswordText), 1u);
        EXPECT_TRUE(box.handIcon);
        EXPECT_EQ(after, kFreshPasswordSet) << script;
        EXPECT_EQ(lengths, 0);
        // Checked in every round, because the next one relies on the same password still being
        // stored.
        EXPECT_EQ(StoredEntry(), StoredForm("geheim"));
    }
}

// The entries abc and abd have the same length and differ in the last letter only, so comparing
// lengths or first letters would not tell them apart.
TEST_F(ChangeDialogTest, DifferingEntriesEmptyTheNewEdits) {
    // No password yet: the emptied new edit disables OK and gives the default back to Cancel.
    Box box;
    View after{};
    Script("100 text abc\n150 key tab\n200 text abd\n300 key return\n");
    Probe(400, [&] { box = LookAtBox(); });
    Script("500 key return\n");
    LookAt(600, after);
    Script("700 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(box.caption, ChangePasswordCaption);
    EXPECT_EQ(box.texts.count(MismatchText), 1u);
    EXPECT_TRUE(box.handIcon);
    EXPECT_EQ(after, kFreshNoPassword);
    EXPECT_EQ(StoredEntry(), "<missing>");
}

TEST_F(ChangeDialogTest, DifferingEntriesKeepTheRightOldPassword) {
    StorePassword("geheim");
    Box box;
    View after{};
    int oldLength = -1, newLengths = -1;
    Script("100 text geheim\n150 key tab\n200 text abc\n250 key tab\n300 text abd\n350 key return\n");
    Probe(450, [&] { box = LookAtBox(); });
    Script("500 key return\n");
    Probe(600, [&] {
        after = Look(ActiveDialog());
        oldLength = TextLength(ActiveDialog(), kOldEdit);
        newLengths = TextLength(ActiveDialog(), kNewEdit) + TextLength(ActiveDialog(), kConfirmEdit);
    });
    Script("700 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(box.texts.count(MismatchText), 1u);
    // Unlike after a wrong old password, the old edit keeps its six characters, so the new edits
    // stay enabled and the focus goes to the first of them for another try.
    View expected = kPasswordSetWithOld;
    expected.focus = kNewEdit;
    EXPECT_EQ(after, expected);
    EXPECT_EQ(oldLength, 6);
    EXPECT_EQ(newLengths, 0);
    EXPECT_EQ(StoredEntry(), StoredForm("geheim"));
}

TEST_F(ChangeDialogTest, OkStoresTheNewPasswordsForm) {
    struct Case {
        const char* stored;  // nullptr: none
        const char* old;
        const char* fresh;
        const char* confirmation;
    };
    // The first row must stay first: with no stored password it leaves the profile untouched, and
    // after another row the previous password would still be there. The last row pairs the bytes
    // E4 and C4, so folding only the letters A to Z would not be enough.
    const Case cases[] = {
        {nullptr, "", "Geheim", "GEHEIM"},  // letter case does not count in the confirmation
        {"alt", "ALT", "neu", "neu"},       // nor in the old password
        {"alt", "alt", "k\xE4se", "K\xC4SE"},
    };
    for (const Case& c : cases) {
        if (c.stored) StorePassword(c.stored);
        std::string script;
        // With a password set, the focus starts in the old edit and a tab is needed to reach the
        // new one. Without one it starts in the new edit already, so typing can begin there.
        if (c.old[0]) script += std::string("100 text ") + c.old + "\n150 key tab\n";
        script += std::string("200 text ") + c.fresh + "\n250 key tab\n300 text " + c.confirmation + "\n";
        Script(script + "400 key return\n");
        EXPECT_EQ(Run(), TRUE) << c.fresh;
        EXPECT_EQ(StoredEntry(), StoredForm(c.fresh)) << c.fresh;
        EXPECT_EQ(StoredForm(c.fresh), StoredForm(c.confirmation));
        // The module's global copy of the stored password has to be wiped by the time the dialog
        // returns, in all its bytes.
        EXPECT_TRUE(AllZero(CurrentStoredPassword, sizeof CurrentStoredPassword));
    }
}

TEST_F(ChangeDialogTest, TheRightOldPasswordWithEmptyNewOnesClearsThePassword) {
    StorePassword("geheim");
    Script("100 text geheim\n200 key return\n");
    EXPECT_EQ(Run(), TRUE);
    // Reading a missing key would give "<missing>", so an empty string proves that the key is
    // still there with nothing in it.
    EXPECT_EQ(StoredEntry(), "") << "written as an empty value";
    EXPECT_TRUE(AllZero(CurrentStoredPassword, sizeof CurrentStoredPassword));
}

TEST_F(ChangeDialogTest, AStoredValueCountsWithItsFirstTwentyBytes) {
    const std::string form = StoredForm("abcdefghijklmnopqrst");
    // Three characters are put behind the form of a twenty-letter password. The old entry is still
    // accepted, so the tail takes no part in the comparison.
    WritePrivateProfileString(PasswordSection, PasswordKey, (form + "XYZ").c_str(), ProfileFile);
    Script("100 text abcdefghijklmnopqrst\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n400 key return\n");
    EXPECT_EQ(Run(), TRUE);
    EXPECT_EQ(StoredEntry(), StoredForm("neu"));
}

TEST_F(ChangeDialogTest, CancelWritesNothing) {
    StorePassword("geheim");
    // The entries are complete and valid, so OK would have stored them; only the way of leaving
    // the dialog keeps the old password.
    Script("100 text geheim\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n400 key escape\n");
    EXPECT_EQ(Run(), FALSE) << "Esc";
    EXPECT_EQ(StoredEntry(), StoredForm("geheim"));
    EXPECT_TRUE(AllZero(CurrentStoredPassword, sizeof CurrentStoredPassword));

    Script("100 text geheim\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n");
    Probe(350, [&] { Click(10, CentreOf(GetDlgItem(ActiveDialog(), IDCANCEL))); });
    EXPECT_EQ(Run(), FALSE) << "Cancel button";
    EXPECT_EQ(StoredEntry(), StoredForm("geheim"));

    Script("100 text geheim\n150 key tab\n200 text neu\n250 key tab\n300 text neu\n");
    // Posted and not sent, so the dialog's loop handles it after the probe has returned.
    Probe(350, [&] { PostMessage(ActiveDialog(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(Run(), FALSE) << "Close in the system menu";
    EXPECT_EQ(StoredEntry(), StoredForm("geheim"));
}

TEST_F(ChangeDialogTest, EveryEditTakesAtMostTwentyCharacters) {
    StorePassword("geheim");
    int lengths[3] = {-1, -1, -1};
    // 25 letters, five more than the edits take. The old edit is filled first because the other
    // two are disabled until it holds text.
    const char* typed = "abcdefghijklmnopqrstuvwxy";
    Script(std::string("100 text ") + typed + "\n150 key tab\n200 text " + typed + "\n250 key tab\n300 text " + typed +
           "\n");
    Probe(350, [&] {
        lengths[0] = TextLength(ActiveDialog(), kOldEdit);
        lengths[1] = TextLength(ActiveDialog(), kNewEdit);
        lengths[2] = TextLength(ActiveDialog(), kConfirmEdit);
    });
    Script("400 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    EXPECT_EQ(lengths[0], 20);
    EXPECT_EQ(lengths[1], 20);
    EXPECT_EQ(lengths[2], 20);
}

TEST_F(ChangeDialogTest, F1AsksTheHelpViewerAndShowsTheEmptyNotice) {
    // The help viewer refuses (there is no help file): the empty notice with the saver's title.
    HelpMessage = RegisterWindowMessage(SaverSection);
    ASSERT_NE(HelpMessage, 0);
    // A modal dialog passes its messages through this kind of hook, so the module's filter has to
    // be in place before Run for the F1 key to reach it.
    HelpHook = SetWindowsHook(WH_MSGFILTER, &HELPMESSAGEFILTERHOOKFUNCTION);
    HWND dialog = 0, backAgain = 0;
    Box box;
    Probe(50, [&] { dialog = ActiveDialog(); });
    Script("100 key f1\n");
    Probe(200, [&] { box = LookAtBox(); });
    Script("300 key return\n");
    Probe(400, [&] { backAgain = ActiveDialog(); });
    Script("500 key escape\n");
    EXPECT_EQ(Run(), FALSE);
    ASSERT_NE(box.window, dialog);
    EXPECT_EQ(box.owner, dialog);
    EXPECT_EQ(box.caption, SaverTitle);
    for (const std::string& text : box.texts) EXPECT_EQ(text, "");
    EXPECT_EQ(backAgain, dialog);
    EXPECT_EQ(HelpViewerUsed, 0);
}

TEST_F(ChangeDialogTest, WithoutAHelpMessageNoMessageIsAHelpRequest) {
    HelpMessage = 0;
    Script("+100 key return\n");  // would end a notice shown by mistake
    // Message number 0 equals the unset HelpMessage, so a plain comparison would take it for a
    // help request. The procedure is called directly, without a dialog.
    EXPECT_EQ(DLGCHANGEPASSWORD(owner_, 0, 0, 0), FALSE);
    // Virtual time moves on only while a loop runs, so a clock still at 0 means that none was
    // entered.
    EXPECT_EQ(backend_->Now(), 0u) << "no message box ran";
}

}  // namespace
