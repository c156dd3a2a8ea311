// Modal dialogs: results, the disabled owner, other windows' timers, the message filter, nested
// dialogs, WM_QUIT and destruction from outside.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// Checks what a modal dialog does to its caller, its owner and the message queue. RunDialog does
// not return until the dialog is over, so probes and scripted keys are set up before it and run
// from inside the dialog's loop. A probe usually finds the dialog through GetActiveWindow, notes
// what it sees in locals captured by reference and calls EndDialog, whose value becomes
// RunDialog's result. The expectations after the call then compare the notes with the state left
// behind.
class ModalTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        CreateOwner();
    }
};

TEST_F(ModalTest, ReturnsTheEndDialogValue) {
    for (int16_t value : {int16_t{0}, int16_t{1}, int16_t{-7}, int16_t{12345}}) {
        const int16_t result = RunDialog(2002, [value](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) {
                // Posted, so that EndDialog is called from the running loop, after WM_INITDIALOG
                // is finished. Ending inside WM_INITDIALOG has its own test,
                // EndDialogDuringInitDialog.
                PostMessage(dialog, WM_USER + 5, 0, 0);
                return TRUE;
            }
            if (message == WM_USER + 5) {
                EndDialog(dialog, value);
                return TRUE;
            }
            return FALSE;
        });
        EXPECT_EQ(result, value);
    }
}

TEST_F(ModalTest, OwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
    // These start as the opposite of what is expected, so a probe that never ran makes the test
    // fail.
    bool ownerEnabledInside = true;
    bool dialogActiveInside = false;
    HWND dialogSeen = 0;
    Probe(200, [&] {
        dialogSeen = GetActiveWindow();
        ownerEnabledInside = IsWindowEnabled(owner_);
        dialogActiveInside = dialogSeen && dialogSeen != owner_ && IsWindowVisible(dialogSeen);
        EndDialog(dialogSeen, 3);
    });
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(RunDialog(2002, Recording()), 3);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(dialogActiveInside);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(dialogSeen));
    EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(ModalTest, OwnerThatWasDisabledStaysDisabled) {
    // The dialog has to put back the state it found; enabling the owner regardless at the end
    // would break this.
    EnableWindow(owner_, FALSE);
    Probe(100, [&] { EndDialog(GetActiveWindow(), 1); });
    EXPECT_EQ(RunDialog(2002, Recording()), 1);
    EXPECT_FALSE(IsWindowEnabled(owner_));
}

TEST_F(ModalTest, OtherWindowsTimersFireWhileTheDialogRuns) {
    int ticksAtStart = -1, ticksAtEnd = -1;
    // The baseline is taken inside the dialog, so ticks from before its loop do not count.
    Probe(20, [&] { ticksAtStart = Ticks(); });
    Probe(1020, [&] {
        ticksAtEnd = Ticks();
        EndDialog(GetActiveWindow(), 1);
    });
    EXPECT_EQ(RunDialog(2001, Recording()), 1);
    // 50 ms ticks over one second of virtual time.
    EXPECT_GE(ticksAtEnd - ticksAtStart, 19);
    // The probes are 1000 ms apart, which makes 1000 / 50 = 20 ticks; one more or less allows for
    // where the first tick falls.
    EXPECT_LE(ticksAtEnd - ticksAtStart, 21);
}

TEST_F(ModalTest, HiddenTemplateIsShownAndPlacedByItsOwner) {
    // The prompt's template is not WS_VISIBLE; a modal dialog is shown all the same.
    MoveWindow(owner_, 40, 30, 500, 400, TRUE);
    bool visible = false;
    RECT rect{};
    Probe(100, [&] {
        HWND dialog = GetActiveWindow();
        visible = IsWindowVisible(dialog);
        GetWindowRect(dialog, &rect);
        EndDialog(dialog, 1);
    });
    RunDialog(2001, Recording());
    EXPECT_TRUE(visible);
    // The template's size is that of the client area, so the frame for these styles is added on
    // top. The styles must match those of the template, or the expected size is off.
    const RECT in = user_internal::NonClientInsets(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME);
    // The template's offset of 8 by 16 units is counted from the owner's corner at 40, 30.
    EXPECT_EQ(rect.left, 40 + PxX(8));
    EXPECT_EQ(rect.top, 30 + PxY(16));
    EXPECT_EQ(rect.right - rect.left, PxX(182) + in.left + in.right);
    EXPECT_EQ(rect.bottom - rect.top, PxY(84) + in.top + in.bottom);
}

TEST_F(ModalTest, FocusGoesToTheFirstTabStopWhenInitDialogSaysSo) {
    // The handles are noted while the dialog stands and later compared as plain values, since
    // their windows are gone by then.
    HWND focusTrue = 0, focusFalse = 0, edit = 0;
    Probe(100, [&] {
        focusTrue = GetFocus();
        edit = GetDlgItem(GetActiveWindow(), 107);
        EndDialog(GetActiveWindow(), 1);
    });
    RunDialog(2001, Recording());
    EXPECT_NE(edit, 0);
    EXPECT_EQ(focusTrue, edit);

    HWND cancel = 0;
    Probe(100, [&] {
        focusFalse = GetFocus();
        EndDialog(GetActiveWindow(), 1);
    });
    RunDialog(2001, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        cancel = GetDlgItem(dialog, IDCANCEL);
        // The procedure picks the focus itself and returns FALSE to keep it; TRUE would let the
        // dialog move it to the first tab stop.
        SetFocus(cancel);
        return FALSE;
    });
    EXPECT_NE(cancel, 0);
    EXPECT_EQ(focusFalse, cancel);
}

// NoteParamProc is passed as a plain function pointer and cannot capture, so it leaves the
// parameter here.
LPARAM g_initParam = 0;
BOOL NoteParamProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    g_initParam = lParam;
    EndDialog(dialog, 1);
    return TRUE;
}

TEST_F(ModalTest, InitDialogGetsTheParameter) {
    EXPECT_EQ(DialogBoxParam(kInstance, MAKEINTRESOURCE(2002), owner_, &NoteParamProc, 0x12345), 1);
    // 0x12345 needs more than 16 bits; a parameter cut to a word would arrive as 0x2345.
    EXPECT_EQ(g_initParam, 0x12345);
    EXPECT_EQ(DialogBox(kInstance, MAKEINTRESOURCE(2002), owner_, &NoteParamProc), 1);
    // DialogBox passes no parameter, so 0 must replace the value left by the first dialog.
    EXPECT_EQ(g_initParam, 0);
}

TEST_F(ModalTest, NestedDialogsEachDisableTheirOwner) {
    HWND outer = 0, inner = 0;
    bool outerEnabledInside = true, ownerEnabledInside = true;
    int16_t innerResult = 0;
    Probe(100, [&] {
        outer = GetActiveWindow();
        // Posted and not sent: the inner dialog runs inside the handler of this command, and
        // SendMessage would hold up this probe until that dialog had ended.
        PostMessage(outer, WM_COMMAND, 111, 0);
    });
    Probe(300, [&] {
        inner = GetActiveWindow();
        outerEnabledInside = IsWindowEnabled(outer);
        ownerEnabledInside = IsWindowEnabled(owner_);
        EndDialog(inner, 5);
    });
    // By 500 the inner dialog has ended, so the active window is the outer one again.
    Probe(500, [&] { EndDialog(GetActiveWindow(), 9); });
    const int16_t result = RunDialog(2003, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) return TRUE;
        if (message == WM_COMMAND && wParam == 111) {
            // Blocks in the inner dialog's own loop, where the probe at 300 runs and ends it with
            // 5. The outer dialog must be enabled and active again as soon as this returns.
            innerResult = RunDialogOwnedBy(dialog, 150, Recording());
            EXPECT_TRUE(IsWindowEnabled(dialog));
            EXPECT_EQ(GetActiveWindow(), dialog);
        }
        return message == WM_COMMAND;
    });
    EXPECT_EQ(result, 9);
    EXPECT_EQ(innerResult, 5);
    EXPECT_NE(inner, outer);
    EXPECT_FALSE(outerEnabledInside);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

LRESULT SwallowEscape(int16_t code, WPARAM, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // lParam is read as a MSG only after the code has proved to be MSGF_DIALOGBOX. TRUE swallows
    // the message, so the dialog never acts on the key.
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    return 0;
}

TEST_F(ModalTest, MessageFilterHookSeesMessagesFirstAndMaySwallowThem) {
    SetWindowsHook(WH_MSGFILTER, &SwallowEscape);
    Script("200 key escape\n");
    Probe(400, [] { EndDialog(GetActiveWindow(), 4); });
    // Escape at 200 would have ended the dialog with IDCANCEL; getting 4 shows that it lived on
    // until the probe at 400.
    EXPECT_EQ(RunDialog(2002, Recording()), 4);
    EXPECT_TRUE(commands_.empty());
    UnhookWindowsHook(WH_MSGFILTER, &SwallowEscape);
    Script("200 key escape\n");
    EXPECT_EQ(RunDialog(2002, Recording()), IDCANCEL);
}

TEST_F(ModalTest, QuitEndsTheLoopAndIsPostedAgain) {
    Probe(100, [] { PostQuitMessage(17); });
    const int16_t result = RunDialog(2002, Recording());
    EXPECT_EQ(result, 0);  // never ended: the result so far
    MSG msg;
    // The dialog's loop takes WM_QUIT to stop itself and must post it again, or the program's
    // outer loop would never learn of it.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 17);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ModalTest, DialogDestroyedFromOutside) {
    Probe(100, [] { DestroyWindow(GetActiveWindow()); });
    // Without an EndDialog there is no value to hand back, and the result is -1.
    EXPECT_EQ(RunDialog(2002, Recording()), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // Ended, then destroyed before the loop saw it: the value given to EndDialog.
    Probe(100, [] {
        HWND dialog = GetActiveWindow();
        EndDialog(dialog, 6);
        DestroyWindow(dialog);
    });
    EXPECT_EQ(RunDialog(2002, Recording()), 6);
}

TEST_F(ModalTest, EndDialogDuringInitDialog) {
    // No probe is set up here, so the value given during WM_INITDIALOG has to end the dialog by
    // itself.
    EXPECT_EQ(RunDialog(2002, [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
                  if (message == WM_INITDIALOG) EndDialog(dialog, 8);
                  return message == WM_INITDIALOG;
              }),
              8);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ModalTest, ModelessDialogFromCreateDialog) {
    // CreateDialog returns at once and runs no loop, so the owner stays enabled and the test
    // destroys the window itself.
    HWND dialog = CreateDialog(kInstance, MAKEINTRESOURCE(2003), owner_, nullptr);
    ASSERT_NE(dialog, 0);
    EXPECT_TRUE(IsWindowVisible(dialog));  // its template is WS_VISIBLE
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_NE(GetDlgItem(dialog, 101), 0);
    DestroyWindow(dialog);
    HWND hidden = CreateDialog(kInstance, MAKEINTRESOURCE(2001), owner_, nullptr);
    ASSERT_NE(hidden, 0);
    // A modeless dialog keeps to its template; the same template 2001 is shown when it runs
    // modally.
    EXPECT_FALSE(IsWindowVisible(hidden));
    DestroyWindow(hidden);
}

}  // namespace
