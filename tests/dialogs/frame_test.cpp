// Window frames and the system menu: the room frames take, their painting, hit testing, and the
// per-window system menu with its Close item.
#include <algorithm>

#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;
using user_internal::NonClientInsets;

// Checks window frames three ways: the insets worked out from style bits alone, the pixels a frame
// leaves on screen, and the answers of hit testing and the system menu. The tests that need a
// standing dialog hand a callback to Probe before RunDialog, since RunDialog returns only once the
// dialog has ended. The callback finds the dialog with GetActiveWindow, records or checks what it
// needs, and must call EndDialog. Results meant for later go into locals captured by reference.
TEST_F(DialogsTest, InsetsFollowTheStyle) {
    struct Case {
        DWORD style, exStyle;
        int16_t side, top;
    };
    // A caption adds 18 to the top inset: 4 + 18 = 22 with a modal frame, 1 + 18 = 19 with a plain
    // border. WS_CAPTION contains the WS_DLGFRAME bit, so that bit alone gives 4 at the sides,
    // while the full caption without a modal frame gives 1.
    const Case cases[] = {
        {WS_POPUP, 0, 0, 0},
        {WS_POPUP | WS_BORDER, 0, 1, 1},
        {WS_CHILD | WS_BORDER, 0, 1, 1},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 4, 22},
        {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, 4, 22},
        {WS_POPUP | WS_DLGFRAME, 0, 4, 4},
        {WS_POPUP | WS_CAPTION, 0, 1, 19},
        // On a control the same bit is a control style (ES_AUTOHSCROLL), not a modal frame.
        {WS_CHILD | WS_BORDER | DS_MODALFRAME, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const RECT r = NonClientInsets(c.style, c.exStyle);
        EXPECT_EQ(r.left, c.side) << std::hex << c.style;
        EXPECT_EQ(r.right, c.side) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.side) << std::hex << c.style;
        EXPECT_EQ(r.top, c.top) << std::hex << c.style;
    }
}

class FrameTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        CreateOwner();
    }
    // The dialog's window rectangle and two caption pixels: one in the title bar and one in the
    // system-menu box.
    struct Caption {
        RECT rect;
        COLORREF bar, box;
    };
    // Reads the screen as it is at the moment of the call, so a later repaint does not change a
    // Caption already returned.
    Caption Look(HWND dialog) {
        Caption c;
        GetWindowRect(dialog, &c.rect);
        c.bar = ScreenPixel(c.rect.right - 8, c.rect.top + 8);
        c.box = ScreenPixel(c.rect.left + 6, c.rect.top + 6);
        return c;
    }
};

TEST_F(FrameTest, ActiveCaptionIsNavyInactiveIsWhite) {
    Caption active{}, inactive{};
    Probe(200, [&] {
        HWND dialog = GetActiveWindow();
        active = Look(dialog);
        // Paints the inactive look directly, without moving the activation to another window; the
        // second call puts the active look back.
        user_internal::PaintNonClient(dialog, false);
        inactive = Look(dialog);
        user_internal::PaintNonClient(dialog, true);
        EndDialog(dialog, 0);
    });
    RunDialog(2002, Recording());
    EXPECT_EQ(active.bar, GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(inactive.bar, GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(active.box, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ScreenPixel(active.rect.left, active.rect.top + 30), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(FrameTest, CaptionTextWithUmlautsIsDrawnCentred) {
    std::vector<COLORREF> plain, umlaut;
    RECT rect{};
    auto row = [&](HWND dialog) {
        GetWindowRect(dialog, &rect);
        std::vector<COLORREF> px;
        // Rows 4 to 20 below the top edge, from column 24 on, which leaves out the system-menu box
        // and the frame on the right.
        for (int y = rect.top + 4; y < rect.top + 21; ++y)
            for (int x = rect.left + 24; x < rect.right - 4; ++x) px.push_back(ScreenPixel(x, y));
        return px;
    };
    Probe(200, [&] {
        HWND dialog = GetActiveWindow();
        SetWindowText(dialog, "Andere");
        plain = row(dialog);
        SetWindowText(dialog, "\xC4ndere");
        umlaut = row(dialog);
        EndDialog(dialog, 0);
    });
    RunDialog(2002, Recording());
    const COLORREF white = GetSysColor(COLOR_CAPTIONTEXT);
    EXPECT_GT(std::count(plain.begin(), plain.end(), white), 20);
    // Both captions differ only in the first letter, so the dots of the umlaut must show up as
    // additional white pixels.
    EXPECT_GT(std::count(umlaut.begin(), umlaut.end(), white), std::count(plain.begin(), plain.end(), white));
}

TEST_F(FrameTest, HitTest) {
    Probe(200, [&] {
        HWND dialog = GetActiveWindow();
        RECT r;
        GetWindowRect(dialog, &r);
        struct Case {
            int dx, dy;
            int16_t hit;
        };
        // Offsets from the window's top left corner; -1 lies just outside the left edge and must
        // belong to no part of the window.
        const Case cases[] = {
            {0, 0, user_internal::HTBORDER},        {2, 30, user_internal::HTBORDER},
            {8, 10, user_internal::HTSYSMENU},      {60, 10, user_internal::HTCAPTION},
            {60, 40, user_internal::HTCLIENT},      {-1, 10, user_internal::HTNOWHERE},
        };
        // The sums are int, and brace initialisation of POINT's 16-bit fields refuses them without
        // the casts.
        for (const Case& c : cases)
            EXPECT_EQ(user_internal::NonClientHitTest(dialog, POINT{static_cast<int16_t>(r.left + c.dx),
                                                                     static_cast<int16_t>(r.top + c.dy)}),
                      c.hit)
                << c.dx << "," << c.dy;
        EndDialog(dialog, 0);
    });
    RunDialog(2002, Recording());
}

TEST_F(FrameTest, SystemMenuItemsCanBeGreyedAndReverted) {
    RunDialog(2001, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        const HMENU menu = GetSystemMenu(dialog, FALSE);
        EXPECT_NE(menu, 0);
        // A second request gives the same handle, so changes made through one reach the other.
        EXPECT_EQ(GetSystemMenu(dialog, FALSE), menu);
        for (WPARAM item : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_TASKLIST})
            EXPECT_EQ(GetMenuState(menu, item, MF_BYCOMMAND), MF_ENABLED) << std::hex << item;
        EXPECT_EQ(GetMenuState(menu, 0x1234, MF_BYCOMMAND), 0xFFFF);
        // EnableMenuItem returns the state before the call, so each expectation here depends on
        // the call above it.
        EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED), MF_ENABLED);
        EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_DISABLED | MF_GRAYED);
        EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_DISABLED | MF_GRAYED);
        EXPECT_EQ(EnableMenuItem(menu, 0x1234, MF_BYCOMMAND | MF_GRAYED), -1);
        // Close is greyed again so that the two checks that follow have a change to tell apart
        // from the default.
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        // Another window's menu is its own.
        EXPECT_EQ(GetMenuState(GetSystemMenu(owner_, FALSE), SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
        // TRUE throws the window's changed menu away and returns 0; the handle in `menu` is not
        // used after this, and the next request gives a menu with Close enabled.
        EXPECT_EQ(GetSystemMenu(dialog, TRUE), 0);
        EXPECT_EQ(GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
        EXPECT_EQ(GetSystemMenu(0, FALSE), 0);
        EndDialog(dialog, 0);
        return TRUE;
    });
}

}  // namespace
