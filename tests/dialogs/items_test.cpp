// Reaching controls by id: numbers, texts cut to the buffer, check marks, and dialog units.
#include "tests/dialogs/dialogs_fixture.h"

namespace {

using namespace dialogs_test;

// Checks how a dialog's controls are read and written by id, using template 2003 throughout. With
// opens the dialog modally, runs a test's body inside WM_INITDIALOG and then ends it, so the
// controls exist while the body runs and are gone once With returns. Bodies may therefore capture
// locals by reference, but must do their checks before returning. The last test opens the dialog
// itself, because it needs one without an owner.
class ItemsTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        CreateOwner();
    }
    // Runs `body` on the configure dialog while it stands.
    void With(std::function<void(HWND)> body) {
        RunDialog(2003, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            // FALSE leaves every other message to the dialog's default handling.
            if (message != WM_INITDIALOG) return FALSE;
            body(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        });
    }
};

TEST_F(ItemsTest, GetDlgItemIntReadsUnsignedDecimals) {
    struct Case {
        const char* text;
        UINT value;
        BOOL translated;
    };
    // The range is that of a 16-bit unsigned number: 65535 is read, while 65536 fails with 0
    // instead of wrapping. Spaces around the digits are accepted, but a sign, an inner space, a
    // trailing letter or a blank text fails.
    const Case cases[] = {
        {"250", 250, TRUE},     {"0", 0, TRUE},          {"65535", 65535, TRUE}, {"65536", 0, FALSE},
        {"99999999", 0, FALSE}, {"", 0, FALSE},          {"12a", 0, FALSE},      {"-5", 0, FALSE},
        {" 42 ", 42, TRUE},     {"4 2", 0, FALSE},       {"+7", 0, FALSE},       {"   ", 0, FALSE},
        {"007", 7, TRUE},       {"40000", 40000, TRUE},
    };
    With([&](HWND dialog) {
        for (const Case& c : cases) {
            SetDlgItemText(dialog, 101, c.text);
            // 7 is neither TRUE nor FALSE, so the check below also proves that the call wrote the
            // flag.
            BOOL translated = 7;
            EXPECT_EQ(GetDlgItemInt(dialog, 101, &translated, FALSE), c.value) << '"' << c.text << '"';
            EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
            EXPECT_EQ(GetDlgItemInt(dialog, 101, nullptr, FALSE), c.value);
        }
        BOOL translated = 7;
        EXPECT_EQ(GetDlgItemInt(dialog, 4242, &translated, FALSE), 0);
        EXPECT_EQ(translated, FALSE);
    });
}

TEST_F(ItemsTest, SignedReadingsAndWritings) {
    With([&](HWND dialog) {
        SetDlgItemText(dialog, 101, "-5");
        BOOL translated = FALSE;
        // The value comes back in an unsigned type; the cast to int16_t recovers the sign.
        EXPECT_EQ(static_cast<int16_t>(GetDlgItemInt(dialog, 101, &translated, TRUE)), -5);
        EXPECT_TRUE(translated);
        // 40000 is above 32767, so the signed reading fails although the unsigned one accepts the
        // same text.
        SetDlgItemText(dialog, 101, "40000");
        EXPECT_EQ(GetDlgItemInt(dialog, 101, &translated, TRUE), 0);
        EXPECT_FALSE(translated);
        SetDlgItemInt(dialog, 101, 40000, FALSE);
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 101)), "40000");
        // The same 16 bits written as a signed number: 40000 - 65536 = -25536.
        SetDlgItemInt(dialog, 101, 40000, TRUE);
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 101)), "-25536");
    });
}

TEST_F(ItemsTest, GetDlgItemTextCutsAtTheBufferSize) {
    With([&](HWND dialog) {
        SetDlgItemText(dialog, 101, "123456789");
        char buffer[6] = "xxxxx";
        // The size counts the terminating null, so 4 leaves room for three characters and 1 for
        // none.
        EXPECT_EQ(GetDlgItemText(dialog, 101, buffer, 4), 3);
        EXPECT_STREQ(buffer, "123");
        EXPECT_EQ(GetDlgItemText(dialog, 101, buffer, 1), 0);
        EXPECT_STREQ(buffer, "");
        // Starts non-empty to show that a missing control still empties the buffer.
        char missing[4] = "abc";
        EXPECT_EQ(GetDlgItemText(dialog, 4242, missing, sizeof missing), 0);
        EXPECT_STREQ(missing, "");
        // Labels and buttons read the same way.
        EXPECT_EQ(GetDlgItemText(dialog, 109, buffer, sizeof buffer), 5);
        EXPECT_STREQ(buffer, "&Setz");
    });
}

TEST_F(ItemsTest, ItemsByIdAndBack) {
    With([&](HWND dialog) {
        HWND check = GetDlgItem(dialog, 108);
        ASSERT_NE(check, 0);
        EXPECT_EQ(GetDlgCtrlID(check), 108);
        EXPECT_EQ(GetParent(check), dialog);
        EXPECT_EQ(GetDlgItem(dialog, 4242), 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 4242, BM_GETCHECK, 0, 0), 0);
        CheckDlgButton(dialog, 108, 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 108), 1);
        EXPECT_EQ(SendDlgItemMessage(dialog, 108, BM_GETCHECK, 0, 0), 1);
    });
}

TEST_F(ItemsTest, MapDialogRectUsesTheFontsUnits) {
    // With a metric of 0 every expected coordinate below would be 0 and the comparison would prove
    // little.
    ASSERT_GT(metrics_.avgCharWidth, 0);
    ASSERT_GT(metrics_.height, 0);
    With([&](HWND dialog) {
        struct Case {
            RECT units;
        };
        const RECT cases[] = {{0, 0, 4, 8}, {8, 16, 182, 84}, {1, 1, 3, 7}, {-4, -8, 0, 0}};
        for (const RECT& u : cases) {
            RECT r = u;
            MapDialogRect(dialog, &r);
            // Multiplying before dividing keeps small values: at an average width of 7, 3 units
            // give 21 / 4 = 5, while 3 / 4 first would give 0.
            EXPECT_EQ(r.left, u.left * metrics_.avgCharWidth / 4);
            EXPECT_EQ(r.top, u.top * metrics_.height / 8);
            EXPECT_EQ(r.right, u.right * metrics_.avgCharWidth / 4);
            EXPECT_EQ(r.bottom, u.bottom * metrics_.height / 8);
        }
        // Four units across are one average character; eight down are one line.
        RECT one{0, 0, 4, 8};
        MapDialogRect(dialog, &one);
        EXPECT_EQ(one.right, metrics_.avgCharWidth);
        EXPECT_EQ(one.bottom, metrics_.height);
    });
}

TEST_F(ItemsTest, DialogWithoutOwnerIsPlacedOnTheScreen) {
    RECT rect{};
    RunDialogOwnedBy(0, 2003, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        GetWindowRect(dialog, &rect);
        // The client origin (0, 0) turned into screen coordinates must lie inside the window's
        // corner by exactly the frame's insets.
        POINT client{};
        ClientToScreen(dialog, &client);
        const RECT in = user_internal::NonClientInsets(static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE)),
                                                       static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE)));
        EXPECT_EQ(client.x, rect.left + in.left);
        EXPECT_EQ(client.y, rect.top + in.top);
        EndDialog(dialog, 0);
        return TRUE;
    });
    // Without an owner the template's position counts from the screen's origin, with nothing
    // added.
    EXPECT_EQ(rect.left, PxX(8));
    EXPECT_EQ(rect.top, PxY(16));
}

}  // namespace
