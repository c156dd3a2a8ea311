// Statics: text alignment and wrapping, the mnemonic underline, grey text when disabled, icons,
// frames that leave their inside alone, and texts with umlauts.
#include <algorithm>

#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// Draws statics of several styles in one dialog and judges them by their pixels. Each test gives
// Look two callbacks: the first sets texts, icons or the enabled state during WM_INITDIALOG, the
// second reads the painted controls before the dialog is ended. Several tests compare two controls
// with each other instead of with stored pictures, so 30 and 31 must keep the same style and size,
// and so must the widths of 36 and 37.
const port::DialogItem kItems[] = {
    {"STATIC", 30, "", SS_LEFT, 4, 4, 60, 10},
    {"STATIC", 31, "", SS_LEFT, 70, 4, 60, 10},
    {"STATIC", 32, "", SS_ICON, 4, 20, 32, 32},
    {"STATIC", 33, "", SS_BLACKFRAME, 40, 20, 40, 20},
    {"STATIC", 34, "", SS_GRAYRECT, 90, 20, 20, 10},
    {"STATIC", 35, "", SS_LEFT, 4, 60, 40, 40},
    {"STATIC", 36, "", SS_CENTER, 50, 60, 60, 10},
    {"STATIC", 37, "", SS_RIGHT, 50, 72, 60, 10},
};
// The item count comes from std::size, so a control added to kItems is taken in without a change
// here.
const port::DialogTemplate kTemplates[] = {
    {9002, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 8, 16, 140, 110, "Statics", 8, "Arial", kItems, std::size(kItems)},
};

class StaticTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // Look opens dialog 9002 out of this table, so it has to be in place before a test body
        // runs.
        port::SetDialogTemplates(kTemplates, std::size(kTemplates));
        CreateOwner();
    }
    // Runs `look` on the standing dialog after `init` set it up and it was painted.
    void Look(std::function<void(HWND)> init, std::function<void(HWND)> look) {
        // The probe is set up first because RunDialog does not return until EndDialog is called.
        // For the same reason capturing `look` and `init` by reference is sound: both outlive the
        // dialog.
        Probe(200, [&] {
            HWND dialog = GetActiveWindow();
            // Pending painting has to be finished before `look` reads pixels.
            PaintNow(dialog);
            look(dialog);
            EndDialog(dialog, 0);
        });
        RunDialog(9002, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) init(dialog);
            return message == WM_INITDIALOG;
        });
    }
    // The columns of a control that hold ink (any pixel not the window colour).
    std::pair<int, int> InkColumns(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        const std::vector<COLORREF> px = ClientPixels(hwnd);
        // The bounds start crossed over, so a control without ink gives {width, -1}. Otherwise
        // both columns are inclusive.
        int first = r.right, last = -1;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                if (px[static_cast<size_t>(y * r.right + x)] != GetSysColor(COLOR_WINDOW)) first = std::min(first, x), last = std::max(last, x);
        return {first, last};
    }
};

TEST_F(StaticTest, UmlautsRenderAsTheirOwnGlyphs) {
    Look(
        [](HWND dialog) {
            // The literal is split after \xDC because 'b' and 'e' are hex digits and would be read
            // as part of the escape.
            SetDlgItemText(dialog, 30, "\xC4ndere \xDC" "ber");
            SetDlgItemText(dialog, 31, "Andere Uber");
        },
        [&](HWND dialog) {
            const std::vector<COLORREF> umlauts = ClientPixels(GetDlgItem(dialog, 30));
            const std::vector<COLORREF> plain = ClientPixels(GetDlgItem(dialog, 31));
            EXPECT_NE(umlauts, plain);
            EXPECT_GT(CountInClient(GetDlgItem(dialog, 30), GetSysColor(COLOR_WINDOWTEXT)),
                      CountInClient(GetDlgItem(dialog, 31), GetSysColor(COLOR_WINDOWTEXT)));
        });
}

TEST_F(StaticTest, MnemonicIsUnderlinedNotShown) {
    Look(
        [](HWND dialog) {
            SetDlgItemText(dialog, 30, "&Kennwort:");
            SetDlgItemText(dialog, 31, "Kennwort:");
            // A lone K, left-aligned like the other two, shows which columns and rows the letter
            // itself takes up.
            SetDlgItemText(dialog, 35, "K");
        },
        [&](HWND dialog) {
            // Against the same text without '&': ink is only added, never moved or taken away (no
            // '&' drawn, nothing shifted), and all of it is one line under the K alone, wherever
            // the font puts its underline and however wide it draws the letter.
            const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
            RECT r, kr;
            GetClientRect(GetDlgItem(dialog, 30), &r);
            GetClientRect(GetDlgItem(dialog, 35), &kr);
            const std::vector<COLORREF> with = ClientPixels(GetDlgItem(dialog, 30));
            const std::vector<COLORREF> without = ClientPixels(GetDlgItem(dialog, 31));
            const std::vector<COLORREF> k = ClientPixels(GetDlgItem(dialog, 35));
            // Rows are visited from top to bottom, so the last assignment to kBottom is the lowest
            // row with ink.
            int kLeft = kr.right, kRight = -1, kBottom = -1;
            for (int y = 0; y < kr.bottom; ++y)
                for (int x = 0; x < kr.right; ++x)
                    if (k[static_cast<size_t>(y * kr.right + x)] == ink)
                        kLeft = std::min(kLeft, x), kRight = std::max(kRight, x), kBottom = y;
            // A failed ASSERT leaves only this lambda; Look still goes on to EndDialog, so the
            // dialog does not stay open.
            ASSERT_GE(kRight, 0) << "no K drawn";
            int added = 0, top = r.bottom, bottom = -1, left = r.right, right = -1;
            for (int y = 0; y < r.bottom; ++y)
                for (int x = 0; x < r.right; ++x) {
                    const size_t i = static_cast<size_t>(y * r.right + x);
                    // One index means the same place in both controls only because they are
                    // equally large.
                    if (with[i] == without[i]) continue;
                    // A pixel that differs must be ink in the text with the mnemonic; ink that had
                    // moved or vanished would leave background here and fail.
                    EXPECT_EQ(with[i], ink) << "at " << x << "," << y;
                    ++added;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
            ASSERT_GT(added, 0) << "no underline";
            EXPECT_GT(top, kBottom) << "the line is not under the letter";
            // A difference of 1 allows an underline two rows thick.
            EXPECT_LE(bottom - top, 1) << "more than one line of ink was added";
            // The letter's cell, not the word's: at most its side bearings beyond its ink.
            EXPECT_GE(left, kLeft - 2);
            EXPECT_LE(right, kRight + 2);
        });
}

TEST_F(StaticTest, DisabledTextIsGrey) {
    Look(
        [](HWND dialog) {
            SetDlgItemText(dialog, 30, "Grau");
            // Disabled before the first painting, so no black text is ever drawn that could be
            // left behind.
            EnableWindow(GetDlgItem(dialog, 30), FALSE);
        },
        [&](HWND dialog) {
            HWND label = GetDlgItem(dialog, 30);
            // No pixel at all may keep the normal text colour; finding some grey would not be
            // enough.
            EXPECT_EQ(CountInClient(label, GetSysColor(COLOR_WINDOWTEXT)), 0);
            EXPECT_GT(CountInClient(label, GetSysColor(COLOR_GRAYTEXT)), 10);
        });
}

TEST_F(StaticTest, LineFeedsAndLongTextsWrap) {
    Look([](HWND dialog) { SetDlgItemText(dialog, 35, "Eins\nZwei drei vier f\xFCnf sechs"); },
         [&](HWND dialog) {
             HWND label = GetDlgItem(dialog, 35);
             RECT r;
             GetClientRect(label, &r);
             const std::vector<COLORREF> px = ClientPixels(label);
             // Counts rows with ink, not lines of text. Blank rows between lines do not count, so
             // the total can only fall short of the height the text takes up.
             int inkRows = 0;
             for (int y = 0; y < r.bottom; ++y) {
                 bool ink = false;
                 for (int x = 0; x < r.right; ++x) ink = ink || px[static_cast<size_t>(y * r.right + x)] == GetSysColor(COLOR_WINDOWTEXT);
                 inkRows += ink;
             }
             // More than two lines' worth of rows hold ink: the line feed and the wrapping both broke.
             EXPECT_GT(inkRows, 2 * metrics_.height);
         });
}

TEST_F(StaticTest, AlignmentPlacesTheText) {
    Look(
        [](HWND dialog) {
            SetDlgItemText(dialog, 36, "Mitte");
            SetDlgItemText(dialog, 37, "Rechts");
        },
        [&](HWND dialog) {
            RECT r;
            GetClientRect(GetDlgItem(dialog, 36), &r);
            const auto centre = InkColumns(GetDlgItem(dialog, 36));
            const auto right = InkColumns(GetDlgItem(dialog, 37));
            // Equal margins make the first and last ink column add up to the width less one: at a
            // width of 120, ink from 40 to 79 gives 119. The tolerance of 3 on the sum lets the
            // text sit up to one and a half pixels off centre.
            EXPECT_NEAR(centre.first + centre.second, r.right - 1, 3);
            // `r` was taken from control 36 and serves for 37 too, as both are 60 units wide.
            EXPECT_GE(right.second, r.right - 3);
            // Text that began at the left edge would fail here even if it reached the right one.
            EXPECT_GT(right.first, r.right / 3);
        });
}

TEST_F(StaticTest, IconIsSetAndDrawn) {
    // Lives outside both callbacks, since one loads the icon and the other compares it.
    HICON icon = 0;
    Look(
        [&](HWND dialog) {
            icon = LoadIcon(0, IDI_HAND);
            // STM_SETICON returns the icon held before, and 0 shows there was none yet.
            EXPECT_EQ(SendDlgItemMessage(dialog, 32, STM_SETICON, icon, 0), 0);
        },
        [&](HWND dialog) {
            EXPECT_EQ(static_cast<HICON>(SendDlgItemMessage(dialog, 32, STM_GETICON, 0, 0)), icon);
            // Bright and dark red are added together, so the mix of the two does not matter.
            EXPECT_GT(CountInClient(GetDlgItem(dialog, 32), RGB(255, 0, 0)) + CountInClient(GetDlgItem(dialog, 32), RGB(128, 0, 0)), 50);
        });
    // Without this, a failed load would pass the comparison above as 0 equal to 0.
    EXPECT_NE(icon, 0);
}

TEST_F(StaticTest, FramesDrawTheirOutlineOnly) {
    Look([](HWND) {},
         [&](HWND dialog) {
             HWND frame = GetDlgItem(dialog, 33);
             RECT r;
             GetClientRect(frame, &r);
             const std::vector<COLORREF> px = ClientPixels(frame);
             const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
             EXPECT_EQ(px[0], black);
             EXPECT_EQ(px[static_cast<size_t>(r.right - 1)], black);
             EXPECT_EQ(px.back(), black);
             // The four corners belong to two sides each, hence the 4 taken off: 80 by 40 pixels
             // would give 160 + 80 - 4 = 236. One black pixel inside the frame breaks the
             // equality.
             EXPECT_EQ(CountInClient(frame, black), 2 * r.right + 2 * r.bottom - 4);
             HWND rect = GetDlgItem(dialog, 34);
             GetClientRect(rect, &r);
             // The filled rectangle, in contrast, must cover its whole client area, edges
             // included.
             EXPECT_EQ(CountInClient(rect, GetSysColor(COLOR_BTNSHADOW)), r.right * r.bottom);
         });
}

}  // namespace
