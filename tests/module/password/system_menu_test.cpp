// The system menu of the password dialogs: opened by a click on the system-menu box or by
// Alt+Space, its Close cancels the change-password dialog and is greyed (and cannot be chosen) in
// the prompt; the rest of the program goes on while it is open.
#include <string>
#include <vector>

#include "tests/module/password/dialog_fixture.h"

namespace {

using namespace password_test;

// Counted from the top, because RowOf multiplies the number by the row height.
constexpr int kMoveRow = 0, kCloseRow = 1;

// The open menu, if any: a visible top-level window of the menu class.
HWND OpenMenu() {
    // Top-level windows are the desktop's children, so the walk ends when GetWindow returns 0. A
    // menu window that exists but is hidden doesn't count as open.
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && HasClass(h, "#32768")) return h;
    return 0;
}

// The middle of the system-menu box of a dialog (thick frame, caption), in screen coordinates.
POINT BoxOf(HWND dialog) {
    // Twelve pixels in from both edges clears the 4-pixel frame and, at 12 of 4 + 18 = 22, still
    // lies in the caption.
    RECT r;
    GetWindowRect(dialog, &r);
    return POINT{static_cast<int16_t>(r.left + 12), static_cast<int16_t>(r.top + 12)};
}

// A row of the open menu: its screen rectangle (two rows below a one-pixel border).
RECT RowOf(HWND menu, int row) {
    RECT r;
    GetWindowRect(menu, &r);
    // For a menu from 100 to 142, each row is (42 - 2) / 2 = 20 high, so row 1 runs from 121 to
    // 141.
    const int16_t height = static_cast<int16_t>((r.bottom - r.top - 2) / 2);
    const int16_t top = static_cast<int16_t>(r.top + 1 + row * height);
    return RECT{static_cast<int16_t>(r.left + 1), top, static_cast<int16_t>(r.right - 1), static_cast<int16_t>(top + height)};
}

POINT MiddleOf(const RECT& r) {
    // The sums are formed as int and only the halves are narrowed, so two large coordinates can't
    // overflow 16 bits.
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

// COLORREF has red in its low byte, while the screen's pixels have blue there, so the outer bytes
// swap: 0x332211 becomes 0x112233.
uint32_t PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// How many pixels of a screen rectangle have exactly the given system colour.
int CountColour(win::backend::HeadlessBackend& backend, const RECT& r, int16_t colour) {
    // Only exact matches count, so blended shades are left out. The rectangle isn't clipped here
    // and must lie on the screen.
    const uint32_t want = PixelOf(GetSysColor(colour));
    const win::backend::Surface& s = backend.Screen();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += s.row(y)[x] == want;
    return n;
}

// What a probe saw of the menu.
struct MenuSeen {
    // Zeros mean the probe never ran or found nothing, so tests check a handle before they rely on
    // the rest.
    HWND dialog = 0;
    HWND menu = 0;
    RECT menuRect{};
    RECT dialogRect{};
    HWND menuOwner = 0;
    HWND active = 0;
    int moveText = 0, moveGrey = 0, closeText = 0, closeGrey = 0;  // pixels of each row in each colour
    int ticks = 0;
};

// A hook is a plain function with no context argument, so its count has to live outside the
// fixture.
int g_menuFilterCalls = 0;
LRESULT MenuFilter(int16_t code, WPARAM, LPARAM) {
    if (code == MSGF_MENU) ++g_menuFilterCalls;
    return 0;
}

// Scripts and probes are queued first. RunChangeDialog or Wake then blocks until the dialog ends,
// and the results are checked afterwards.
class SystemMenuTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateOwner();
        // A count left by an earlier test would satisfy the check for more than 0.
        g_menuFilterCalls = 0;
    }

    int16_t RunChangeDialog() {
        const int16_t result = DialogBox(kInstance, MAKEINTRESOURCE(2000), owner_, &DLGCHANGEPASSWORD);
        // The probes hold references to the test's locals and must not reach into a later run,
        // such as the next case of a table.
        DropProbes();
        return result;
    }
    WORD Wake() {
        const WORD result = CheckPasswordOnWake(owner_);
        DropProbes();
        return result;
    }

    void LookAtMenu(uint64_t at, MenuSeen& seen) {
        Probe(at, [this, &seen] {
            seen.menu = OpenMenu();
            seen.active = GetActiveWindow();
            seen.dialog = ActiveDialog();
            seen.ticks = Ticks();
            if (seen.dialog) GetWindowRect(seen.dialog, &seen.dialogRect);
            // The dialog, active window and ticks are already recorded, so a look after the menu
            // has closed still tells whether the dialog stands.
            if (!seen.menu) return;
            GetWindowRect(seen.menu, &seen.menuRect);
            seen.menuOwner = GetWindow(seen.menu, GW_OWNER);
            // Pending painting is done now, as the counts below read the pixels on the screen.
            UpdateWindow(seen.menu);
            seen.moveText = CountColour(*backend_, RowOf(seen.menu, kMoveRow), COLOR_MENUTEXT);
            seen.moveGrey = CountColour(*backend_, RowOf(seen.menu, kMoveRow), COLOR_GRAYTEXT);
            seen.closeText = CountColour(*backend_, RowOf(seen.menu, kCloseRow), COLOR_MENUTEXT);
            seen.closeGrey = CountColour(*backend_, RowOf(seen.menu, kCloseRow), COLOR_GRAYTEXT);
        });
    }
    // Clicks the middle of a row of the menu that is open at `at`.
    void ClickRow(uint64_t at, int row) {
        Probe(at, [this, row] {
            // The menu is looked up when the probe fires, since it doesn't exist yet when the
            // click is queued.
            if (HWND menu = OpenMenu()) Click(10, MiddleOf(RowOf(menu, row)));
        });
    }
    void ClickBox(uint64_t at) {
        Probe(at, [this] { Click(10, BoxOf(ActiveDialog())); });
    }
};

TEST_F(SystemMenuTest, AClickOnTheBoxOpensTheMenuBelowItAndItsCloseCancels) {
    StorePassword("geheim");
    SetWindowsHook(WH_MSGFILTER, &MenuFilter);
    Script("100 text gehe\n");
    ClickBox(200);
    MenuSeen open, later;
    LookAtMenu(400, open);
    LookAtMenu(800, later);
    ClickRow(900, kCloseRow);
    // Stays false when the dialog is gone at 1200, and also when the run ended before the probe
    // could fire.
    bool stillUp = false;
    Probe(1200, [&] { stillUp = ActiveDialog() != 0; });
    EXPECT_EQ(RunChangeDialog(), FALSE) << "Close is Cancel";
    UnhookWindowsHook(WH_MSGFILTER, &MenuFilter);
    EXPECT_FALSE(stillUp) << "the click on Close ended the dialog";
    EXPECT_EQ(OpenMenu(), 0u) << "the menu went with the dialog";

    ASSERT_NE(open.menu, 0u) << "the menu opened";
    EXPECT_EQ(open.menuOwner, open.dialog);
    EXPECT_EQ(open.active, open.dialog) << "the dialog stays the active window";
    EXPECT_EQ(open.menuRect.left, open.dialogRect.left + 4) << "inside the frame";
    EXPECT_EQ(open.menuRect.top, open.dialogRect.top + 4 + 18) << "below the caption";
    EXPECT_GT(open.moveGrey, 0) << "Move is greyed";
    EXPECT_EQ(open.moveText, 0);
    EXPECT_GT(open.closeText, 0) << "Close can be chosen";
    EXPECT_EQ(open.closeGrey, 0);
    EXPECT_GT(later.ticks, open.ticks) << "timers go on while the menu is open";
    // The same handle in both looks shows that the ticks were counted during one opening.
    EXPECT_EQ(later.menu, open.menu);
    EXPECT_GT(g_menuFilterCalls, 0) << "the menu's loop passes its messages to the filter as MSGF_MENU";
    EXPECT_EQ(StoredEntry(), StoredForm("geheim")) << "nothing written";
}

TEST_F(SystemMenuTest, AltSpaceOpensItAndTheKeysWorkTheMenuNotTheEdit) {
    struct Case {
        const char* name;
        const char* keys;  // after the menu opened at 200 ms
        bool cancels;
        // Checked only where cancels is false.
        bool menuStays;
    };
    // The menu opens with Move selected: one Down reaches Close, one Up wraps round to it, and a
    // bare Return hits Move.
    const Case cases[] = {
        {"Down to Close, Return", "300 key down\n400 key return\n", true, false},
        {"the mnemonic C", "300 key c\n", true, false},
        {"Up wraps to Close", "300 key up\n400 key return\n", true, false},
        {"Return on the greyed Move", "300 key return\n", false, true},
        {"Escape", "300 key escape\n", false, false},
        {"a letter that is no mnemonic, then Escape", "300 key x\n400 key escape\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(std::string("100 text ab\n200 key space alt\n") + c.keys);
        MenuSeen open, after;
        LookAtMenu(250, open);
        LookAtMenu(700, after);
        // Differs from 0, so a probe that found no dialog isn't taken for an empty edit.
        int editLength = -1;
        bool stillUp = false;
        // Runs after the look at 700, so the cancel posted here can't disturb what that look saw.
        Probe(750, [&] {
            if (HWND dialog = ActiveDialog()) {
                stillUp = true;
                editLength = GetWindowTextLength(GetDlgItem(dialog, 105));
                // Ends a dialog the keys left standing; an open menu goes with it.
                PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        });
        const int16_t result = RunChangeDialog();
        EXPECT_NE(open.menu, 0u) << "Alt+Space opened the menu";
        // FALSE in every case, since the probe cancels whatever the keys left open; stillUp tells
        // the two apart.
        EXPECT_EQ(result, FALSE);
        EXPECT_EQ(stillUp, !c.cancels) << "the keys cancelled the dialog, or left it standing";
        if (!c.cancels) {
            EXPECT_EQ(after.menu, c.menuStays ? open.menu : 0u) << "Escape leaves the menu, Return on Move does not";
            // The typed "ab" gives 2; an x that reached the edit would make it 3.
            EXPECT_EQ(editLength, 2) << "no key of the menu's typed into the edit";
        }
        // Nothing is left open for the next case.
        EXPECT_EQ(OpenMenu(), 0u);
    }
}

TEST_F(SystemMenuTest, ThePromptsCloseIsGreyedAndCannotBeChosen) {
    Protect("1");
    StorePassword("geheim");
    // Half the password goes in before the menu opens and "im" after it closes, so the entry is
    // right only if no menu key reached the edit.
    Script("100 text gehe\n200 key space alt\n300 key down\n400 key return\n");
    MenuSeen byKeys;
    LookAtMenu(600, byKeys);
    ClickRow(700, kCloseRow);
    MenuSeen byClick;
    LookAtMenu(900, byClick);
    Script("1000 key escape\n1100 text im\n1200 key return\n");
    MenuSeen after;
    // Falls between the text at 1100 and the Return at 1200, while the prompt is still up.
    LookAtMenu(1150, after);
    EXPECT_EQ(Wake(), 1) << "the prompt took the password after all that";

    // Without a menu here, the comparison with byClick.menu below could pass as 0 equal to 0.
    ASSERT_NE(byKeys.menu, 0u);
    EXPECT_NE(byKeys.dialog, 0u) << "Return on the greyed Close left the prompt up";
    EXPECT_GT(byKeys.closeGrey, 0) << "Close greyed";
    EXPECT_EQ(byKeys.closeText, 0);
    EXPECT_EQ(byClick.menu, byKeys.menu) << "a click on the greyed Close leaves the menu open";
    EXPECT_EQ(after.menu, 0u) << "Escape left the menu";
    EXPECT_EQ(after.dialog, byKeys.dialog) << "and only the menu";
}

TEST_F(SystemMenuTest, APressOutsideTheMenuLeavesIt) {
    ClickBox(100);
    MenuSeen open, after;
    LookAtMenu(300, open);
    Probe(350, [this] {
        RECT r;
        GetWindowRect(ActiveDialog(), &r);
        // Near the lower right corner: still on the dialog, but away from the menu, which hangs
        // from the upper left.
        Click(10, POINT{static_cast<int16_t>(r.right - 10), static_cast<int16_t>(r.bottom - 10)});
    });
    LookAtMenu(500, after);
    // The press closes only the menu, so the dialog needs this cancel for the run to return.
    Probe(600, [] {
        if (HWND dialog = ActiveDialog()) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunChangeDialog(), FALSE);
    // Shows that the 0 in the later look means closed, not never opened.
    EXPECT_NE(open.menu, 0u);
    EXPECT_EQ(after.menu, 0u);
    EXPECT_NE(after.dialog, 0u) << "the dialog stands";
}

}  // namespace
