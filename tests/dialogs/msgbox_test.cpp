// MessageBox: a dialog built at run time, modal to its owner, centred, with its icon, text and
// OK button; empty texts work.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// Checks MessageBox by looking at the box while it stands. Show sets up a probe and then calls
// MessageBox, which blocks; the probe fills a BoxSeen from the live windows and scripts the key
// that ends the box. Tests therefore work on notes taken earlier: strings and rectangles stay
// valid, while the window handles name windows that are already gone. Cases that need another way
// of closing, or a dialog as the owner, call MessageBox directly.
struct BoxSeen {
    HWND box = 0;
    std::string caption;
    std::vector<std::string> texts;
    HICON icon = 0;
    // Starts as true, so a probe that never ran fails the check for a disabled owner.
    bool ownerEnabled = true;
    RECT rect{};
    HWND ok = 0;
    std::string okText;
    // Screen rectangle of the text static; if there were several, the last one visited would be
    // kept.
    RECT textRect{};
};

class MessageBoxTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        CreateOwner();
    }
    // Looks at the box while it stands, then presses `key` to end it.
    BoxSeen Show(const char* text, const char* caption, UINT type, const std::string& key = "return",
                 int16_t* result = nullptr) {
        BoxSeen seen;
        // Has to be set up before MessageBox, which does not return until the box ends. For the
        // same reason `seen` outlives the probe that writes to it.
        Probe(200, [&] {
            seen.box = GetActiveWindow();
            seen.caption = TextOf(seen.box);
            seen.ownerEnabled = IsWindowEnabled(owner_);
            GetWindowRect(seen.box, &seen.rect);
            for (HWND c : user_internal::ChildrenTopFirst(seen.box)) {
                // The low four bits of a static's style hold its kind, which tells the icon from
                // the text.
                if (ClassOf(c) == "STATIC" && (StyleOf(c) & 0x0F) == SS_ICON) {
                    seen.icon = static_cast<HICON>(SendMessage(c, STM_GETICON, 0, 0));
                } else if (ClassOf(c) == "STATIC") {
                    seen.texts.push_back(TextOf(c));
                    GetWindowRect(c, &seen.textRect);
                }
            }
            seen.ok = GetDlgItem(seen.box, IDOK);
            seen.okText = TextOf(seen.ok);
            // Scripted last, so the key cannot close the box before everything has been noted.
            Script("10 key " + key + "\n");
        });
        const int16_t r = MessageBox(owner_, text, caption, type);
        if (result) *result = r;
        return seen;
    }
};

TEST_F(MessageBoxTest, ShowsTextCaptionIconAndOk) {
    int16_t result = 0;
    const BoxSeen seen = Show("Das alte Kennwort stimmt nicht.", "\xC4ndere Kennwort...", MB_OK | MB_ICONHAND, "return", &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seen.caption, "\xC4ndere Kennwort...");
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"Das alte Kennwort stimmt nicht."}));
    // LoadIcon hands out the same shared handle for a system icon each time, so comparing handles
    // is enough.
    EXPECT_EQ(seen.icon, LoadIcon(0, IDI_HAND));
    EXPECT_NE(seen.ok, 0);
    EXPECT_EQ(seen.okText, "OK");
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(seen.box));
}

TEST_F(MessageBoxTest, IconFollowsTheType) {
    EXPECT_EQ(Show("x", "y", MB_OK | MB_ICONEXCLAMATION).icon, LoadIcon(0, IDI_EXCLAMATION));
    // With no icon static among the children, the field keeps its initial 0.
    EXPECT_EQ(Show("x", "y", MB_OK).icon, 0);
}

TEST_F(MessageBoxTest, EmptyTextAndCaptionWork) {
    int16_t result = 0;
    const BoxSeen seen = Show("", "", MB_OK, "return", &result);
    EXPECT_EQ(result, IDOK);
    // If no box had come up, the active window noted by the probe could have been the owner.
    EXPECT_NE(seen.box, owner_);
    EXPECT_EQ(seen.caption, "");
    EXPECT_NE(seen.ok, 0);
    EXPECT_GT(seen.rect.right - seen.rect.left, 0);
}

TEST_F(MessageBoxTest, EscapeAndCloseEndItWithOk) {
    int16_t result = 0;
    Show("Text", "Titel", MB_OK | MB_ICONHAND, "escape", &result);
    EXPECT_EQ(result, IDOK);
    // Calls MessageBox without Show, whose scripted key would end the box too and hide whether
    // Close worked.
    Probe(200, [] { SendMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(MessageBox(owner_, "Text", "Titel", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, IsCentredOnTheScreen) {
    const BoxSeen seen = Show("Mitte", "Titel", MB_OK | MB_ICONHAND);
    // Left plus right is twice the centre, so 640 means a centre at 320. The tolerance covers odd
    // widths: a box 201 wide at 219 gives 219 + 420 = 639.
    EXPECT_NEAR(seen.rect.left + seen.rect.right, 640, 1);
    EXPECT_NEAR(seen.rect.top + seen.rect.bottom, 480, 1);
}

TEST_F(MessageBoxTest, LongTextIsWrappedWithinTheScreen) {
    std::string text;
    // Forty times nine characters make 360, far too many for one line on a 640 pixel screen.
    for (int i = 0; i < 40; ++i) text += "Kennwort ";
    text += "\n\nVersuchen Sie es erneut.";
    const BoxSeen seen = Show(text.c_str(), "Titel", MB_OK | MB_ICONHAND);
    EXPECT_GE(seen.rect.left, 0);
    EXPECT_LE(seen.rect.right, 640);
    EXPECT_GT(seen.textRect.bottom - seen.textRect.top, 4 * metrics_.height);
    // The whole text fits the static that shows it.
    HDC hdc = GetDC(owner_);
    // The text has to be measured in the dialogs' font, or the needed height would not be
    // comparable.
    HGDIOBJ old = SelectObject(hdc, font_);
    // Only the width is given; DT_CALCRECT draws nothing and sets the bottom to the height that
    // the wrapped text needs.
    RECT need{0, 0, static_cast<int16_t>(seen.textRect.right - seen.textRect.left), 0};
    DrawText(hdc, text.c_str(), static_cast<int16_t>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The old font goes back in before the device context is released.
    SelectObject(hdc, old);
    ReleaseDC(owner_, hdc);
    EXPECT_LE(need.bottom, seen.textRect.bottom - seen.textRect.top);
}

TEST_F(MessageBoxTest, NestedInADialog) {
    int16_t boxResult = 0;
    // Posted so that this probe returns at once; the box opens inside the dialog's handler for the
    // command and runs its own loop there.
    Probe(100, [] { PostMessage(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    Probe(300, [this] { Script("10 key return\n"); });  // ends the box
    Probe(600, [] { EndDialog(GetActiveWindow(), 3); });
    HWND dialog = 0;
    bool dialogDisabledInside = false;
    // Falls between the box opening at 100 and the key that ends it after 300. `dialog` is read
    // when the probe runs, by which time WM_INITDIALOG has filled it in.
    Probe(250, [&] { dialogDisabledInside = !IsWindowEnabled(dialog); });
    const int16_t result = RunDialog(2000, [&](HWND d, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) dialog = d;
        if (message == WM_COMMAND && wParam == IDOK) boxResult = MessageBox(d, "Falsch", "Titel", MB_OK | MB_ICONHAND);
        return message == WM_INITDIALOG;
    });
    EXPECT_EQ(result, 3);
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_TRUE(dialogDisabledInside);
}

}  // namespace
