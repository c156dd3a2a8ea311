// Buttons: clicks with the mouse and with Space, check boxes and their states, the default push
// button's heavier border, the focus rectangle.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

constexpr int16_t kAuto = 20, kPlainCheck = 21, kPush = 22, kGroup = 23;

// The order of the items counts: the group box stands directly before the automatic check box, so
// its mnemonic has that box as the next control. The group box has no WS_TABSTOP, so Tab walks
// from kAuto over kPlainCheck and kPush to OK.
const port::DialogItem kItems[] = {
    {"BUTTON", kGroup, "&Gruppe", BS_GROUPBOX, 2, 2, 150, 60},
    {"BUTTON", kAuto, "&Automatisch", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 12, 80, 10},
    {"BUTTON", kPlainCheck, "&Von Hand", BS_CHECKBOX | WS_TABSTOP, 8, 26, 80, 10},
    {"BUTTON", kPush, "&Taste", BS_PUSHBUTTON | WS_TABSTOP, 8, 40, 40, 14},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 40, 40, 14},
};
const port::DialogTemplate kTemplates[] = {
    {9001, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 8, 16, 160, 70, "Buttons", 8, "Arial", kItems, std::size(kItems)},
};

class ButtonTest : public DialogsTest {
protected:
    // The base class must run first, because it starts the platform in which the owner window is
    // created. Without the owner no timer ticks and no probe runs.
    void SetUp() override {
        DialogsTest::SetUp();
        port::SetDialogTemplates(kTemplates, std::size(kTemplates));
        CreateOwner();
    }

    // Runs the dialog with `script`, calling `atEnd` just before it ends.
    void Play(const std::string& script, std::function<void(HWND)> atEnd, std::function<void(HWND)> init = {}) {
        Script(script);
        // This probe is what ends the dialog, so whatever a test schedules has to be over before
        // 2000 ms. `atEnd` runs before EndDialog because it still needs the living controls.
        Probe(2000, [&] {
            HWND dialog = GetActiveWindow();
            atEnd(dialog);
            EndDialog(dialog, 0);
        });
        // With an empty list of ending ids, a click on OK is noted too but does not close the
        // dialog early.
        Proc record = Recording({});
        RunDialog(9001, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            // The recorder answers TRUE to WM_INITDIALOG, which leaves the choice of the first
            // focus to the dialog manager; `init` runs before that answer is returned.
            const BOOL r = record(dialog, message, wParam, lParam);
            if (message == WM_INITDIALOG && init) init(dialog);
            return r;
        });
    }

    // Gives screen coordinates, as the click scripts need them. It asks for the active window, so
    // it may be called only while the dialog is up, which is why its callers wrap it in a probe.
    POINT Centre(int16_t id) {
        HWND dialog = GetActiveWindow();
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    // A click script at `at` on control `id`, whose place is known only once the dialog stands.
    void ClickLater(uint64_t at, int16_t id, POINT offset = {}) {
        // The id and the offset are captured by value since ClickLater has returned long before
        // the probe runs. Script times count from the probe, so ClickLater(100, ...) presses about
        // 110 ms and releases about 120 ms after the start.
        Probe(at, [this, id, offset] {
            POINT p = Centre(id);
            const std::string where = std::to_string(p.x + offset.x) + " " + std::to_string(p.y + offset.y);
            Script("10 down left " + where + "\n20 up left " + where + "\n");
        });
    }
    // Presses in the middle of the control and lets go at 600, 470, near the lower right corner of
    // the 640 by 480 screen and far from the control.
    void PressAndLeave(uint64_t at, int16_t id) {
        Probe(at, [this, id] {
            POINT p = Centre(id);
            Script("10 down left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n20 move 600 470\n30 up left 600 470\n");
        });
    }
};

TEST_F(ButtonTest, AutoCheckBoxTogglesOnClickAndSpace) {
    // The start value 9 is no result the test expects, so a probe that never ran makes the test
    // fail.
    UINT afterClick = 9, afterSecond = 9, afterSpace = 9;
    // Each reading falls between two actions: the first click is over by about 120 and read at
    // 300, the second by about 420 and read at 600, and Space comes at about 710 and is read at
    // 800.
    ClickLater(100, kAuto);
    Probe(300, [&] { afterClick = IsDlgButtonChecked(GetActiveWindow(), kAuto); });
    ClickLater(400, kAuto);
    Probe(600, [&] { afterSecond = IsDlgButtonChecked(GetActiveWindow(), kAuto); });
    Probe(700, [&] { Script("10 key space\n"); });
    Probe(800, [&] { afterSpace = IsDlgButtonChecked(GetActiveWindow(), kAuto); });
    Play("", [](HWND) {});
    EXPECT_EQ(afterClick, 1);
    EXPECT_EQ(afterSecond, 0);
    EXPECT_EQ(afterSpace, 1);
    EXPECT_EQ(CommandIds(), (std::vector<WPARAM>{kAuto, kAuto, kAuto}));
}

// With BS_CHECKBOX the parent has to change the mark itself. The recorder does not, so the state
// stays 0 although the click is reported once.
TEST_F(ButtonTest, PlainCheckBoxOnlyNotifies) {
    ClickLater(100, kPlainCheck);
    UINT state = 9;
    Play("", [&](HWND dialog) { state = IsDlgButtonChecked(dialog, kPlainCheck); });
    EXPECT_EQ(state, 0);
    EXPECT_EQ(CommandIds(), (std::vector<WPARAM>{kPlainCheck}));
}

TEST_F(ButtonTest, PressReleasedOutsideIsNoClick) {
    PressAndLeave(100, kPush);
    // The first press is over at about 130 ms, so the two do not overlap. The check box is tried
    // as well because a wrong click would also show in its state.
    PressAndLeave(300, kAuto);
    UINT state = 9;
    Play("", [&](HWND dialog) { state = IsDlgButtonChecked(dialog, kAuto); });
    EXPECT_TRUE(CommandIds().empty());
    EXPECT_EQ(state, 0);
}

// Play is not used here because the recorder keeps only the high word of lParam, while this test
// compares all of it: the button's handle in the low word and the notification code in the high
// word.
TEST_F(ButtonTest, PushButtonClickNotifiesWithItsHandle) {
    ClickLater(100, kPush);
    Script("");
    HWND push = 0;
    LPARAM seen = 0;
    Probe(2000, [&] { EndDialog(GetActiveWindow(), 0); });
    RunDialog(9001, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) push = GetDlgItem(dialog, kPush);
        if (message == WM_COMMAND && wParam == kPush) seen = lParam;
        return message == WM_INITDIALOG;
    });
    EXPECT_EQ(seen, MAKELPARAM(push, BN_CLICKED));
}

TEST_F(ButtonTest, CheckValuesAreKeptAsGiven) {
    std::vector<UINT> seen;
    Play("", [&](HWND dialog) {
        // The 0 comes after 2 so that clearing a set box is tried too, and 5, which names no check
        // state, must come back unchanged.
        for (UINT v : {1u, 2u, 0u, 5u}) {
            CheckDlgButton(dialog, kAuto, v);
            seen.push_back(IsDlgButtonChecked(dialog, kAuto));
        }
        // Push buttons and group boxes have no check state.
        CheckDlgButton(dialog, kPush, 1);
        seen.push_back(IsDlgButtonChecked(dialog, kPush));
    });
    EXPECT_EQ(seen, (std::vector<UINT>{1, 2, 0, 5, 0}));
}

TEST_F(ButtonTest, CheckStatesLookDifferent) {
    // Empty, crossed and grey (the third state) each paint the box their own way.
    std::vector<std::vector<COLORREF>> looks;
    Play("", [&](HWND dialog) {
        HWND box = GetDlgItem(dialog, kAuto);
        // With the focus on OK, no focus rectangle gets into the pixels of the check box, and only
        // the check state differs between the pictures.
        SetFocus(GetDlgItem(dialog, IDOK));
        for (UINT v : {0u, 1u, 2u}) {
            CheckDlgButton(dialog, kAuto, v);
            PaintNow(dialog);
            looks.push_back(ClientPixels(box));
        }
        // The loop has left the box in state 2, so this counts the pixels of the third state.
        EXPECT_GT(CountInClient(box, GetSysColor(COLOR_BTNFACE)), 20) << "the third state greys the box";
    });
    // Stops the test if the pictures were not taken, since the comparisons below index the vector
    // directly.
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[1], looks[2]);
    EXPECT_NE(looks[0], looks[2]);
}

TEST_F(ButtonTest, DefaultPushButtonHasTheHeavierBorder) {
    COLORREF defaultEdge = 0, plainEdge = 0;
    Play("", [&](HWND dialog) {
        // The focus goes to a check box so that neither push button is drawn focused.
        SetFocus(GetDlgItem(dialog, kAuto));
        PaintNow(dialog);
        // The pixel lies at half height, away from the top and bottom edges. In the second column
        // it has the frame colour only if the left border is at least two pixels thick.
        for (auto [id, out] : {std::pair<int16_t, COLORREF*>{IDOK, &defaultEdge}, {kPush, &plainEdge}}) {
            HWND b = GetDlgItem(dialog, id);
            RECT r;
            GetClientRect(b, &r);
            POINT o;
            ClientToScreen(b, &o);
            *out = ScreenPixel(o.x + 1, o.y + r.bottom / 2);  // the second column from the left
        }
    });
    EXPECT_EQ(defaultEdge, GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_NE(plainEdge, GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ButtonTest, FocusedButtonShowsTheFocusRectangle) {
    int withFocus = 0, withoutFocus = 0;
    Play("", [&](HWND dialog) {
        HWND push = GetDlgItem(dialog, kPush);
        SetFocus(push);
        PaintNow(dialog);
        withFocus = CountInClient(push, GetSysColor(COLOR_WINDOWTEXT));
        SetFocus(GetDlgItem(dialog, kAuto));
        PaintNow(dialog);
        withoutFocus = CountInClient(push, GetSysColor(COLOR_WINDOWTEXT));
    });
    // Both counts come from the same button, so its label weighs equally in each and the surplus
    // of more than 20 pixels comes from the focus.
    EXPECT_GT(withFocus, withoutFocus + 20);
}

TEST_F(ButtonTest, DisabledButtonsAreGreyAndTakeNoClicks) {
    ClickLater(100, kPush);
    int grey = 0;
    Play("", [&](HWND dialog) {
        PaintNow(dialog);
        grey = CountInClient(GetDlgItem(dialog, kPush), GetSysColor(COLOR_GRAYTEXT));
    },
         [](HWND dialog) { EnableWindow(GetDlgItem(dialog, kPush), FALSE); });
    EXPECT_TRUE(CommandIds().empty());
    EXPECT_GT(grey, 10);
}

TEST_F(ButtonTest, GroupBoxMnemonicGoesToTheNextControl) {
    int16_t focus = 0;
    // The two Tabs lead from kAuto over kPlainCheck to kPush. Without them the focus would already
    // be where Alt+G should take it, and the test would prove nothing.
    Play("100 key tab\n200 key tab\n300 key g alt\n", [&](HWND) { focus = GetDlgCtrlID(GetFocus()); });
    EXPECT_EQ(focus, kAuto);
    EXPECT_TRUE(CommandIds().empty());
}

TEST_F(ButtonTest, CheckBoxMnemonicFocusesAndToggles) {
    int16_t focus = 0;
    UINT state = 9;
    // Unlike the group box's mnemonic, which only moves the focus, this one also acts as a click,
    // so the box goes from 0 to 1.
    Play("100 key a alt\n", [&](HWND dialog) {
        focus = GetDlgCtrlID(GetFocus());
        state = IsDlgButtonChecked(dialog, kAuto);
    },
         [](HWND dialog) { SetFocus(GetDlgItem(dialog, kPush)); });
    EXPECT_EQ(focus, kAuto);
    EXPECT_EQ(state, 1);
}

}  // namespace
