// The module's dialog templates, built into real dialogs: every control with its class, id,
// style, text and place, and each dialog's caption, style and size.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// One expected control. Places and sizes are in dialog units, as in the template, and are
// converted with PxX and PxY only when compared with the built window.
struct Expected {
    uint16_t dialog;
    const char* className;
    int16_t id;
    DWORD style;  // without WS_CHILD and WS_VISIBLE
    int16_t x, y, cx, cy;
    const char* text;  // nullptr: not checked here
};

// ES_LEFT is zero and only documents the alignment; the other three flags make up the style that
// is compared.
constexpr DWORD kPw = ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP;

// The first column ties a row to its dialog, and a test picks out the rows it needs. Literals are
// split after \xFC where the next letter is a hex digit, as in "ber" and "fen", or the escape
// would swallow it. The two rows with a null text belong to dialog 150, whose wording is only
// measured, in AboutBoxTextsFitTheirAreas.
const Expected kControls[] = {
    {2000, "STATIC", 100, SS_LEFT | WS_GROUP, 4, 4, 80, 8, "Altes &Kennwort:"},
    {2000, "EDIT", 104, kPw, 88, 2, 82, 12, ""},
    {2000, "STATIC", 101, SS_LEFT | WS_GROUP, 4, 18, 80, 8, "&Neues Kennwort:"},
    {2000, "EDIT", 105, kPw, 88, 16, 82, 12, ""},
    {2000, "STATIC", 102, SS_LEFT | WS_GROUP, 4, 32, 80, 8, "Kontroll&eingabe:"},
    {2000, "EDIT", 106, kPw, 88, 30, 82, 12, ""},
    {2000, "BUTTON", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 44, 60, 40, 14, "&OK"},
    {2000, "BUTTON", 2, BS_PUSHBUTTON | WS_TABSTOP, 90, 60, 40, 14, "&Abbruch"},
    {2001, "STATIC", 108, SS_ICON, 4, 4, 32, 32, ""},
    {2001, "STATIC", -1, SS_LEFT | WS_GROUP, 38, 4, 140, 40,
     "Der Bildschirmschoner, den Sie verwenden, verf\xFCgt \xFC" "ber einen Kennwortschutz.\n\nGeben Sie bitte das "
     "Kennwort ein."},
    {2001, "STATIC", 103, SS_LEFT | WS_GROUP, 14, 50, 50, 8, "&Kennwort:"},
    {2001, "EDIT", 107, kPw, 68, 48, 80, 12, ""},
    {2001, "BUTTON", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 48, 66, 40, 14, "&OK"},
    {2001, "BUTTON", 2, BS_PUSHBUTTON | WS_TABSTOP, 94, 66, 40, 14, "&Abbruch"},
    {2002, "STATIC", 108, SS_ICON, 4, 4, 32, 32, ""},
    {2002, "STATIC", -1, SS_LEFT | WS_GROUP, 38, 4, 140, 40,
     "Falsches Kennwort!\n\nPr\xFC" "fen Sie bitte das Kennwort und versuchen Sie es erneut."},
    {2002, "BUTTON", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 67, 52, 40, 14, "&OK"},
    {2003, "STATIC", -1, SS_LEFT, 4, 6, 70, 8, "&Zeitintervall:"},
    {2003, "EDIT", 101, WS_BORDER | WS_TABSTOP | ES_LEFT, 76, 4, 16, 12, ""},
    {2003, "STATIC", -1, SS_LEFT, 94, 6, 14, 8, "ms"},
    {2003, "BUTTON", 1, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 132, 6, 48, 14, "&OK"},
    {2003, "BUTTON", 2, BS_PUSHBUTTON | WS_TABSTOP, 132, 24, 48, 14, "&Abbruch"},
    {2003, "BUTTON", 111, BS_PUSHBUTTON | WS_TABSTOP, 132, 42, 48, 14, "&Info ..."},
    {2003, "BUTTON", -1, BS_GROUPBOX, 4, 60, 176, 32, "Kennworteinstellungen"},
    {2003, "BUTTON", 108, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 74, 84, 10, "&Kennwortschutz"},
    {2003, "BUTTON", 109, BS_PUSHBUTTON | WS_TABSTOP, 104, 72, 72, 14, "&Setze Kennwort..."},
    {150, "STATIC", -1, SS_BLACKFRAME, 43, 3, 162, 16, ""},
    {150, "STATIC", -1, SS_CENTER | WS_GROUP, 47, 7, 154, 8, "K O R V A N E"},
    {150, "STATIC", -1, SS_CENTER | WS_GROUP, 8, 19, 232, 24, nullptr},
    {150, "STATIC", -1, SS_GRAYFRAME, 6, 44, 236, 118, ""},
    {150, "STATIC", -1, SS_LEFT | WS_GROUP, 8, 46, 232, 114, nullptr},
    {150, "BUTTON", 1, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 104, 168, 40, 14, "&OK"},
};

// One expected dialog and the parameter of the TEST_P cases below. The size is that of the client
// area in dialog units; the id also names the test case.
struct ExpectedDialog {
    uint16_t id;
    DWORD style;
    int16_t cx, cy;
    const char* caption;
};

// Unlike kConfigure this has neither WS_VISIBLE nor DS_SETFONT. The font fields are still expected
// to be filled: TemplateDataMatches asks for Arial at 8 points in every row.
constexpr DWORD kPrompt = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kConfigure = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const ExpectedDialog kDialogs[] = {
    {2000, kPrompt, 174, 78, "\xC4ndere Kennwort..."},
    {2001, kPrompt, 182, 84, "KORVANE-Bildschirmschoner"},
    {2002, kPrompt, 174, 70, "KORVANE-Bildschirmschoner"},
    {2003, kConfigure, 184, 94, "Korvane: Bitmap 6"},
    {150, kConfigure, 248, 188, "KORVANE - Information"},
};

// Each TEST_P below runs once for each row of kDialogs, so a new row there gets both the data
// check and the built-dialog check; its controls must then be listed in kControls too.
class TemplatesTest : public DialogsTest, public ::testing::WithParamInterface<ExpectedDialog> {};

TEST_P(TemplatesTest, TemplateDataMatches) {
    const ExpectedDialog& want = GetParam();
    const port::DialogTemplate* t = port::FindDialogTemplate(want.id);
    // This has to be an ASSERT: the lines after it dereference the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, want.style);
    // All the dialogs share the position 8,16, so it is written here and not in the table.
    EXPECT_EQ(t->x, 8);
    EXPECT_EQ(t->y, 16);
    EXPECT_EQ(t->cx, want.cx);
    EXPECT_EQ(t->cy, want.cy);
    EXPECT_STREQ(t->caption, want.caption);
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_STREQ(t->faceName, "Arial");
}

// The dialog, built, holds exactly the listed controls in template order, each with WS_CHILD and
// WS_VISIBLE added, at its place in pixels.
TEST_P(TemplatesTest, BuiltDialogHoldsTheControls) {
    const ExpectedDialog& want = GetParam();
    CreateOwner();
    std::vector<Expected> expected;
    // For 2002 this keeps three rows: the icon, the message and the OK button.
    for (const Expected& e : kControls)
        if (e.dialog == want.id) expected.push_back(e);

    // Every check sits in the callback. The flag, tested after RunDialog, turns a dialog that
    // never opened into a failure and not an empty pass.
    bool checked = false;
    RunDialog(want.id, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        checked = true;
        EXPECT_EQ(TextOf(dialog), want.caption);
        // WS_VISIBLE is masked on both sides because the kPrompt dialogs do not carry it and the
        // window may be shown or not at this moment.
        EXPECT_EQ(StyleOf(dialog) & ~WS_VISIBLE, want.style & ~WS_VISIBLE);
        RECT client;
        GetClientRect(dialog, &client);
        // cx and cy describe the inside of the dialog, so the client area is measured and the
        // caption and border are left out.
        EXPECT_EQ(client.right, PxX(want.cx));
        EXPECT_EQ(client.bottom, PxY(want.cy));
        std::vector<HWND> children = user_internal::ChildrenTopFirst(dialog);
        // This catches surplus controls, while `found` at the end catches missing ones; together
        // they demand the exact set.
        EXPECT_EQ(children.size(), expected.size());
        size_t found = 0;
        for (const Expected& e : expected) {
            // Controls with id -1 are told apart by their place.
            HWND match = 0;
            for (HWND c : children) {
                RECT r;
                // GetWindowRect answers in screen coordinates, while the expected place is
                // relative to the dialog's client area, so the corner is converted before the
                // comparison.
                GetWindowRect(c, &r);
                POINT p{r.left, r.top};
                ScreenToClient(dialog, &p);
                // Id and place must both agree. In 2003 the labels at 4,6 and 94,6 and the group
                // box at 4,60 all have id -1, and only the place separates them.
                if (GetDlgCtrlID(c) == e.id && p.x == PxX(e.x) && p.y == PxY(e.y)) match = c;
            }
            EXPECT_NE(match, 0) << "control " << e.id << " at " << e.x << "," << e.y;
            // A fatal ASSERT cannot be used in a lambda that returns a value, so a missing control
            // is reported above and skipped here, and the remaining ones are still checked.
            if (!match) continue;
            ++found;
            EXPECT_EQ(ClassOf(match), e.className);
            // The whole style word is compared, so an extra flag fails as surely as a missing one.
            EXPECT_EQ(StyleOf(match), e.style | WS_CHILD | WS_VISIBLE) << "control " << e.id;
            RECT r;
            GetWindowRect(match, &r);
            EXPECT_EQ(r.right - r.left, PxX(e.cx));
            EXPECT_EQ(r.bottom - r.top, PxY(e.cy));
            if (e.text) {
                EXPECT_EQ(TextOf(match), e.text) << "control " << e.id;
            }
        }
        EXPECT_EQ(found, expected.size());
        // Ending the dialog during WM_INITDIALOG lets RunDialog return without any user input. The
        // result 7 is not examined.
        EndDialog(dialog, 7);
        return TRUE;
    });
    EXPECT_TRUE(checked);
}

// The generator yields names such as Template2000. Test names must be unique within the suite, so
// no id may appear twice in kDialogs.
INSTANTIATE_TEST_SUITE_P(AllTemplates, TemplatesTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return "Template" + std::to_string(info.param.id); });

TEST_F(DialogsTest, AboutBoxTextsFitTheirAreas) {
    // The informational texts are ours; they must at least fit the areas given to them.
    CreateOwner();
    RunDialog(150, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        HDC hdc = GetDC(dialog);
        // Text is measured with the font selected into the DC, so the fixture's font goes in
        // first; the old one is put back before the DC is released.
        HGDIOBJ old = SelectObject(hdc, font_);
        for (HWND c : user_internal::ChildrenTopFirst(dialog)) {
            // The low four bits hold the static's type: SS_LEFT, SS_CENTER and SS_RIGHT are 0 to
            // 2, and the frames lie above. The class test is needed as well, since a
            // BS_DEFPUSHBUTTON has 1 in the same bits.
            if ((StyleOf(c) & 0x0F) > SS_RIGHT || ClassOf(c) != "STATIC") continue;
            const std::string text = TextOf(c);
            RECT area;
            GetClientRect(c, &area);
            RECT need{0, 0, area.right, 0};
            // DT_CALCRECT draws nothing. With DT_WORDBREAK it keeps the given width and moves
            // need.bottom down to the height that the wrapped text takes.
            DrawText(hdc, text.c_str(), static_cast<int16_t>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK);
            // An empty text would fit any area, so it must not count as a pass.
            EXPECT_FALSE(text.empty());
            EXPECT_LE(need.bottom, area.bottom) << text;
        }
        SelectObject(hdc, old);
        ReleaseDC(dialog, hdc);
        EndDialog(dialog, 0);
        return TRUE;
    });
}

TEST_F(DialogsTest, MissingTemplateFails) {
    CreateOwner();
    EXPECT_EQ(RunDialog(4242, Recording()), -1);
    // The modal call reports a missing template with -1, the modeless one with a null window.
    EXPECT_EQ(CreateDialog(kInstance, MAKEINTRESOURCE(4242), owner_, nullptr), 0);
    // Dialog 2001 is among those expected above; once the table is emptied it must fail just like
    // an unknown id.
    port::SetDialogTemplates(nullptr, 0);
    EXPECT_EQ(RunDialog(2001, Recording()), -1);
}

}  // namespace
