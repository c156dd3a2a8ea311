// The module's dialogs in each language: every text fits the part of its control inside the
// dialog with the dialog font, as the controls draw it, and no two controls of a dialog share a mnemonic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "app/language.h"
#include "module/module.h"
#include "platform/api.h"
#include "platform/backend/headless/headless.h"
#include "platform/keys/keymap.h"
#include "platform/port.h"

namespace app {
namespace {

using namespace win;

BOOL Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string Text(HWND hwnd) {
    char buffer[1024];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

std::string ClassOf(HWND hwnd) {
    char buffer[32];
    GetClassName(hwnd, buffer, sizeof buffer);
    return buffer;
}

std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// What a text needs of its control's client area, in pixels: its words wrapped at the control's
// width for statics, one line for buttons, with the room the button kinds draw around it.
struct Need {
    int16_t width, height;
};

Need Measure(HWND control, const RECT& client) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    const std::string text = Text(control);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, client.right, 0};
    Need need{};
    if (lstrcmpi(ClassOf(control).c_str(), "STATIC") == 0) {
        DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
        need = {r.right, r.bottom};
    } else {
        const std::string shown = WithoutMnemonic(text);
        const DWORD extent = GetTextExtent(dc, shown.c_str(), static_cast<int16_t>(shown.size()));
        const int16_t w = static_cast<int16_t>(LOWORD(extent)), h = static_cast<int16_t>(HIWORD(extent));
        switch (style & 0x0F) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                need = {static_cast<int16_t>(w + 2 * 4), h};  // frame, bevel and a pixel's space each side
                break;
            case BS_GROUPBOX:
                need = {static_cast<int16_t>(8 + 2 + w + 2 + 2), h};  // as the group box draws its label
                break;
            default:
                need = {static_cast<int16_t>(std::min<int16_t>(13, client.bottom) + 4 + w), h};  // box, gap, text
        }
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return need;
}

class DialogTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        resources::Install();
        if (*GetParam()) {
            Catalog catalog;
            std::string error;
            ASSERT_TRUE(ReadCatalog(CatalogPath(KORVANE_BUILD_DIR "/locale", GetParam()), catalog, error)) << error;
            UseCatalog(catalog);
        }
        port::Start(std::make_unique<backend::HeadlessBackend>(640, 480));
    }
    void TearDown() override {
        if (port::Started()) port::Stop();
        UseCatalog({});
    }
};

TEST_P(DialogTexts, EveryTextFitsItsControlAndMnemonicsAreUniqueInEachDialog) {
    for (uint16_t id : {2000, 2001, 2002, 2003, 150}) {
        HWND dialog = CreateDialog(1, ResourceId{id}, 0, Quiet);
        ASSERT_NE(dialog, 0) << id;
        std::map<char, std::string> mnemonics;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string text = Text(c);
            if (text.empty()) continue;
            SCOPED_TRACE(std::to_string(id) + ": " + backend::Utf8FromWindows1252(text));
            // The part of the control inside the dialog: the dialog clips a control that reaches
            // past its edge (the notice's text does, by 4 dialog units).
            RECT client, place, inside;
            GetClientRect(c, &client);
            GetWindowRect(c, &place);
            POINT corner{place.left, place.top};
            ScreenToClient(dialog, &corner);
            GetClientRect(dialog, &inside);
            const Need need = Measure(c, client);  // wrapped at the control's own width, as drawn
            EXPECT_LE(need.width, std::min<int16_t>(client.right, static_cast<int16_t>(inside.right - corner.x)));
            EXPECT_LE(need.height, std::min<int16_t>(client.bottom, static_cast<int16_t>(inside.bottom - corner.y)));
            const size_t amp = text.find('&');
            if (amp == std::string::npos || amp + 1 >= text.size()) continue;
            char key[2] = {text[amp + 1], 0};
            AnsiUpper(key);
            EXPECT_TRUE(mnemonics.emplace(key[0], text).second) << "also " << mnemonics[key[0]];
        }
        DestroyWindow(dialog);
    }
}

TEST_P(DialogTexts, MessagesAndCaptionFollowTheLanguage) {
    char text[256], caption[32];
    LoadString(1, 1005, caption, sizeof caption);
    LoadString(1, 1006, text, sizeof text);
    EXPECT_EQ(std::string(caption), Text(CreateDialog(1, ResourceId{2000}, 0, Quiet)));
    EXPECT_EQ(*GetParam() == 0, std::string(text).rfind("Das alte Kennwort", 0) == 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::Values("", "en"),
                         [](const auto& info) { return *info.param ? std::string(info.param) : std::string("German"); });

}  // namespace
}  // namespace app
