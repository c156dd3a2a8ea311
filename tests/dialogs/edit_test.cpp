// The single-line edit: typing and editing keys, the text limit, the visible-width limit without
// ES_AUTOHSCROLL, password display, notifications to the parent.
#include <algorithm>

#include "tests/dialogs/dialogs_fixture.h"
#include "tests/platform/locked_memory.h"

namespace {

using namespace dialogs_test;

// Each id must stay unique, because the tests look controls up by id and pick recorded
// notifications out by it.
constexpr int16_t kPassword = 10, kWide = 11, kNarrow = 12, kNarrowScrolling = 13;

// Two pairs matter to the tests. kPassword and 14 have the same size, so their client pixels can
// be compared one to one. kNarrow and kNarrowScrolling differ only in ES_AUTOHSCROLL and their
// row; by the fixture's PxX formula 16 units make 16 * avgCharWidth / 4, about four average
// characters, too few for ten digits.
const port::DialogItem kItems[] = {
    {"EDIT", kPassword, "", ES_PASSWORD | WS_BORDER | WS_TABSTOP, 4, 4, 100, 12},
    {"EDIT", kWide, "", WS_BORDER | WS_TABSTOP, 4, 20, 200, 12},
    {"EDIT", kNarrow, "", WS_BORDER | WS_TABSTOP, 4, 36, 16, 12},
    {"EDIT", kNarrowScrolling, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 52, 16, 12},
    {"EDIT", 14, "", WS_BORDER | WS_TABSTOP, 110, 4, 100, 12},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 70, 40, 14},
};
// The face and size match the fixture's font_, which is what lets Extent measure text as the edits
// draw it.
const port::DialogTemplate kTemplates[] = {
    {9000, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 8, 16, 220, 90, "Edit", 8, "Arial", kItems, std::size(kItems)},
};

class EditTest : public DialogsTest {
protected:
    // The base class has to start the platform before templates are registered and the owner is
    // created. The owner is needed by every test here: it owns the dialogs and its timer runs the
    // probes.
    void SetUp() override {
        DialogsTest::SetUp();
        port::SetDialogTemplates(kTemplates, std::size(kTemplates));
        CreateOwner();
    }

    // Focuses edit `id`, runs `init` in WM_INITDIALOG, plays `script` and returns the edit's text
    // at the end, as GetDlgItemText reads it.
    std::string Type(int16_t id, const std::string& script, std::function<void(HWND)> init = {}) {
        // Script and probe are queued first, since RunDialog returns only once the dialog has
        // ended. The probe's 3000 ms must lie after the last scripted event, and it reads the text
        // while the edit still exists.
        Script(script);
        std::string text;
        Probe(3000, [&] {
            HWND dialog = GetActiveWindow();
            char buffer[64];
            GetDlgItemText(dialog, id, buffer, sizeof buffer);
            text = buffer;
            EndDialog(dialog, 0);
        });
        // With an empty list no command ends the dialog, so only the probe does.
        Proc record = Recording({});
        RunDialog(9000, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            record(dialog, message, wParam, lParam);
            // The recorder's result is ignored. FALSE for WM_INITDIALOG tells the dialog manager
            // to keep the focus set here. `init` runs before SetFocus so that text it sets is
            // there to be selected when the focus arrives.
            if (message != WM_INITDIALOG) return message == WM_COMMAND;
            if (init) init(dialog);
            SetFocus(GetDlgItem(dialog, id));
            return FALSE;
        });
        return text;
    }
    // Counts over all dialogs run so far in the test, as commands_ is emptied only where a test
    // does it.
    int Notifications(int16_t id, WORD code) const {
        int n = 0;
        for (const Command& c : commands_) n += c.id == static_cast<WPARAM>(id) && c.code == code;
        return n;
    }
    int16_t Extent(const std::string& text) {
        HDC hdc = GetDC(owner_);
        HGDIOBJ old = SelectObject(hdc, font_);
        // GetTextExtent packs the width into the low word and the height into the high word.
        const auto w = static_cast<int16_t>(LOWORD(GetTextExtent(hdc, text.c_str(), static_cast<int16_t>(text.size()))));
        SelectObject(hdc, old);
        ReleaseDC(owner_, hdc);
        return w;
    }
};

TEST_F(EditTest, TypedCharactersArrive) { EXPECT_EQ(Type(kWide, "100 text Hallo Welt\n"), "Hallo Welt"); }

TEST_F(EditTest, EditingKeys) {
    struct Case {
        const char* keys;
        const char* text;
    };
    // In the fourth case Home and Right put the caret after "a", Back removes it, and End and "Z"
    // give "bcdZ". In the fifth, Back at the start and Delete at the end change nothing. In the
    // last, two shifted Rights select "ab", which "-" replaces.
    const Case cases[] = {
        {"100 text abcd\n200 key home\n300 key delete\n", "bcd"},
        {"100 text abcd\n200 key back\n300 key back\n", "ab"},
        {"100 text abcd\n200 key left\n300 key left\n400 text X\n", "abXcd"},
        {"100 text abcd\n200 key home\n300 key right\n400 key back\n500 key end\n600 text Z\n", "bcdZ"},
        {"100 text ab\n200 key home\n300 key back\n400 key end\n500 key delete\n", "ab"},
        {"100 text abcd\n200 key home\n300 key right shift\n400 key right shift\n500 text -\n", "-cd"},
    };
    for (const Case& c : cases) {
        commands_.clear();
        EXPECT_EQ(Type(kWide, c.keys), c.text) << c.keys;
    }
}

TEST_F(EditTest, OnlyPrintableBytesAreTyped) {
    // The three control codes are dropped and the bytes from 0x80 up are kept. Where char is
    // signed those are negative, so a plain signed comparison with the blank would lose them.
    EXPECT_EQ(Type(kWide, "100 char 0x7F\n110 char 0x01\n120 char 0x1B\n130 char 0xE4\n140 char 0xFF\n150 char 0x80\n"),
              "\xE4\xFF\x80");
}

TEST_F(EditTest, TextLimitRefusesAndNotifies) {
    // 25 letters against a limit of 20: "a" to "t" are taken with one EN_CHANGE each, and the
    // other five give one EN_MAXTEXT each.
    const std::string text =
        Type(kWide, "100 text abcdefghijklmnopqrstuvwxy\n", [](HWND dialog) { PostMessage(GetDlgItem(dialog, kWide), EM_LIMITTEXT, 20, 0); });
    EXPECT_EQ(text, "abcdefghijklmnopqrst");
    EXPECT_EQ(Notifications(kWide, EN_MAXTEXT), 5);
    EXPECT_EQ(Notifications(kWide, EN_CHANGE), 20);
}

TEST_F(EditTest, WithoutAutoScrollTheVisibleWidthLimitsTheText) {
    const std::string text = Type(kNarrow, "100 text 1234567890\n");
    ASSERT_FALSE(text.empty());
    ASSERT_LT(text.size(), 10u);
    EXPECT_EQ(Notifications(kNarrow, EN_MAXTEXT), static_cast<int>(10 - text.size()));
    RECT client{};
    // Type's dialog is gone by now, so a second one is opened just to measure the client area, and
    // it ends itself during initialization.
    RunDialog(9000, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        GetClientRect(GetDlgItem(dialog, kNarrow), &client);
        EndDialog(dialog, 0);
        return TRUE;
    });
    // What was taken fits; one more digit would not fit beside the small margins.
    EXPECT_LE(Extent(text), client.right);
    // The 6 pixels allow for the margins. "0" serves as the next digit, which relies on the font's
    // digits being equally wide.
    EXPECT_GT(Extent(text + "0"), client.right - 6);
}

TEST_F(EditTest, WithAutoScrollTheTextMayGrowPastTheWidth) {
    EXPECT_EQ(Type(kNarrowScrolling, "100 text 1234567890\n"), "1234567890");
    EXPECT_EQ(Notifications(kNarrowScrolling, EN_MAXTEXT), 0);
}

TEST_F(EditTest, ChangesAndFocusAreNotified) {
    // The text goes from "x" to "a", as the focus selected the "x", then to "ab" and back to "a":
    // four changes. Tab moves the focus away before the dialog ends, which gives the one
    // EN_KILLFOCUS.
    Type(kWide, "100 text ab\n200 key back\n300 key home\n400 key back\n500 key tab\n",
         [](HWND dialog) { SetDlgItemText(dialog, kWide, "x"); });
    // SetDlgItemText, two characters, one Backspace; Home and a Backspace at the start change nothing.
    EXPECT_EQ(Notifications(kWide, EN_CHANGE), 4);
    EXPECT_EQ(Notifications(kWide, EN_UPDATE), 4);
    EXPECT_EQ(Notifications(kWide, EN_SETFOCUS), 1);
    EXPECT_EQ(Notifications(kWide, EN_KILLFOCUS), 1);
    // The change notification comes after the update one.
    size_t lastUpdate = 0, lastChange = 0;
    // Keeps the last position of each code. If neither was recorded both stay 0 and the strict
    // comparison fails.
    for (size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i].code == EN_UPDATE) lastUpdate = i;
        if (commands_[i].code == EN_CHANGE) lastChange = i;
    }
    EXPECT_LT(lastUpdate, lastChange);
}

TEST_F(EditTest, FocusSelectsEverythingSoTypingReplacesIt) {
    EXPECT_EQ(Type(kWide, "100 text new\n", [](HWND dialog) { SetDlgItemText(dialog, kWide, "old text"); }), "new");
    RunDialog(9000, [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        HWND edit = GetDlgItem(dialog, kWide);
        SetDlgItemText(dialog, kWide, "12345");
        SetFocus(edit);
        // EM_GETSEL returns the start in the low word and the end, exclusive, in the high word: 0
        // and 5 cover "12345". The range 1 to 3 set next covers "23".
        EXPECT_EQ(static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)), static_cast<DWORD>(MAKELPARAM(0, 5)));
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 3));
        EXPECT_EQ(static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)), static_cast<DWORD>(MAKELPARAM(1, 3)));
        EndDialog(dialog, 0);
        return FALSE;
    });
}

TEST_F(EditTest, PasswordEditShowsOneStarPerCharacter) {
    bool painted = false;
    Probe(500, [&] {
        HWND dialog = GetActiveWindow();
        HWND password = GetDlgItem(dialog, kPassword), plain = GetDlgItem(dialog, 14);
        SetFocus(GetDlgItem(dialog, IDOK));  // no caret in either edit
        PaintNow(dialog);
        const std::vector<COLORREF> a = ClientPixels(password), b = ClientPixels(plain);
        EXPECT_EQ(a, b);
        // Two blank edits would also compare equal, so some text-coloured pixels are required as
        // well.
        painted = CountInClient(password, GetSysColor(COLOR_WINDOWTEXT)) > 0;
        EndDialog(dialog, 0);
    });
    std::string text;
    RunDialog(9000, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            // Six characters, matching the six stars in edit 14. The escape ends at \xE9 because
            // "t" is no hex digit.
            SetDlgItemText(dialog, kPassword, "s3cr\xE9t");
            SetDlgItemText(dialog, 14, "******");
        }
        // Reads the text back on each notification from the password edit, while the dialog is
        // alive, to show that the real characters are returned and not the stars.
        if (message == WM_COMMAND && wParam == kPassword) {
            char buffer[16];
            GetDlgItemText(dialog, kPassword, buffer, sizeof buffer);
            text = buffer;
        }
        return message == WM_INITDIALOG;
    });
    EXPECT_TRUE(painted);
    EXPECT_EQ(text, "s3cr\xE9t");
}

// ... in memory that is locked (never swapped out), and wiped when the control goes.
TEST_F(EditTest, ATypedPasswordIsKeptByTheControlAlone) {
    Script("100 text geheim\n200 key home\n300 text X\n");
    std::string asked, kept;
    bool locked = false;
    Probe(1000, [&] {
        HWND edit = GetDlgItem(GetActiveWindow(), kPassword);
        // Home and "X" in the script insert at the front, so the whole text is "Xgeheim" by now.
        locked = locked_memory::InLockedMemory("Xgeheim");
        char buffer[32];
        GetWindowText(edit, buffer, sizeof buffer);
        asked = buffer;
        // The window manager's own copy, which its default handling would answer from.
        DefWindowProc(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        // The buffer still held "Xgeheim" before the call, so an empty result means that the
        // default handling wrote an empty string into it.
        kept = buffer;
        EndDialog(GetActiveWindow(), 0);
    });
    RunDialog(9000, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        SetFocus(GetDlgItem(dialog, kPassword));
        return FALSE;
    });
    EXPECT_EQ(asked, "Xgeheim");
    EXPECT_EQ(kept, "");
    EXPECT_TRUE(locked);
    // Checked after RunDialog has returned, when the control is gone. `asked` still holds the same
    // characters, so this concerns locked memory only.
    EXPECT_FALSE(locked_memory::InLockedMemory("Xgeheim"));
}

TEST_F(EditTest, CaretIsDrawnOnlyWhileFocused) {
    std::vector<COLORREF> focused, unfocused;
    Probe(500, [&] {
        HWND dialog = GetActiveWindow();
        HWND edit = GetDlgItem(dialog, kWide);
        // Painting is forced before each reading, so that the screen shows the current focus
        // state.
        PaintNow(dialog);
        focused = ClientPixels(edit);
        SetFocus(GetDlgItem(dialog, IDOK));
        PaintNow(dialog);
        unfocused = ClientPixels(edit);
        EndDialog(dialog, 0);
    });
    RunDialog(9000, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        SetFocus(GetDlgItem(dialog, kWide));
        return FALSE;
    });
    ASSERT_FALSE(focused.empty());
    const COLORREF white = GetSysColor(COLOR_WINDOW);
    // The edit is empty and the client area leaves out the border, so any pixel not in the window
    // colour comes from the caret.
    EXPECT_EQ(std::count(unfocused.begin(), unfocused.end(), white), static_cast<long>(unfocused.size()));
    EXPECT_LT(std::count(focused.begin(), focused.end(), white), static_cast<long>(focused.size()));
}

TEST_F(EditTest, DisabledEditTakesNoTyping) {
    // The edit is disabled in `init`, before Type tries to focus it.
    EXPECT_EQ(Type(kWide, "100 text abc\n", [](HWND dialog) { EnableWindow(GetDlgItem(dialog, kWide), FALSE); }), "");
}

}  // namespace
