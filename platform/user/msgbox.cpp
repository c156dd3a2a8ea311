// MessageBox: a dialog laid out at run time around its text (an icon at the left, the text
// word-wrapped beside it, an OK button below), centred on the screen and modal to its owner.
#include <algorithm>
#include <string>

#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"

namespace win {

namespace {

// MessageBoxProc finds the icon control by this id, so the template item built in MessageBox has
// to carry the same one.
constexpr int16_t kIconId = 20;
constexpr int16_t kTextId = -1;

// Only bits 4 to 7 of `type` are looked at, so button flags in the low bits have no effect on the
// result. An icon value not listed gives 0, which MessageBox and MessageBoxProc both take to mean
// that there is no icon item.
uint16_t IconFor(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND: return IDI_HAND;
    case 0x20: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    default: return 0;
    }
}

// Lives on the stack of MessageBox and reaches the procedure by address through lParam. It is read
// during WM_INITDIALOG only.
struct BoxParams {
    uint16_t icon;
};

BOOL MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* p = reinterpret_cast<const BoxParams*>(lParam);
        // Without an icon the template has no item with kIconId, so there would be no control to
        // receive the message.
        if (p->icon) SendDlgItemMessage(dialog, kIconId, STM_SETICON, LoadIcon(0, p->icon), 0);
        RECT r;
        GetWindowRect(dialog, &r);
        const int16_t w = static_cast<int16_t>(r.right - r.left), h = static_cast<int16_t>(r.bottom - r.top);
        // The size is taken from the window itself, frame and caption included, so the whole box
        // is centred: a box 200 wide on a screen 640 wide starts at x = 220.
        MoveWindow(dialog, static_cast<int16_t>((GetSystemMetrics(SM_CXSCREEN) - w) / 2),
                   static_cast<int16_t>((GetSystemMetrics(SM_CYSCREEN) - h) / 2), w, h, FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        // Both ids end the dialog with IDOK, since the box offers no other answer; dismissing it
        // counts as pressing the button.
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

// Pixels to dialog units, rounded up so that nothing measured gets cut.
int16_t ToUnitsX(int px, const gdi_internal::FontMetrics& m) {
    // Four horizontal units make one average character. With a width of 7, 10 pixels become (40 +
    // 6) / 7 = 6 units, which is 10.5 pixels again. The max keeps a zero width from dividing by
    // zero.
    return static_cast<int16_t>((px * 4 + m.avgCharWidth - 1) / std::max<int>(1, m.avgCharWidth));
}
int16_t ToUnitsY(int px, const gdi_internal::FontMetrics& m) {
    // Eight vertical units make one font height. With a height of 13, 32 pixels become (256 + 12)
    // / 13 = 20 units.
    return static_cast<int16_t>((px * 8 + m.height - 1) / std::max<int>(1, m.height));
}

// The size in pixels that the text takes, wrapped at `maxWidth`.
SIZE MeasureText(HFONT font, const std::string& text, int16_t maxWidth) {
    if (text.empty()) return SIZE{};
    HDC hdc = gdi_internal::CreateScreenDC(POINT{}, {});
    HGDIOBJ old = SelectObject(hdc, font);
    // DT_CALCRECT draws nothing and writes the size needed into `r`. As `r` starts at the origin,
    // its right and bottom are then the width and height.
    RECT r{0, 0, maxWidth, 0};
    DrawText(hdc, text.c_str(), static_cast<int16_t>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The caller deletes `font` after this function, so it must not stay selected in a context.
    SelectObject(hdc, old);
    gdi_internal::DeleteScreenDC(hdc);
    return SIZE{r.right, r.bottom};
}

}  // namespace

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const std::string body = text ? text : "";
    // Face and size must match those in the template below; otherwise the dialog would wrap the
    // text differently from what was measured here.
    HFONT font = gdi_internal::CreateDialogFont("Arial", 8);
    const gdi_internal::FontMetrics m = gdi_internal::GetFontMetrics(font);
    const int16_t screenW = GetSystemMetrics(SM_CXSCREEN);
    // The text may take three fifths of the screen but is granted at least 200 pixels: 384 on a
    // 640 wide screen, 200 rather than 192 on a 320 wide one.
    const SIZE textPx = MeasureText(font, body, static_cast<int16_t>(std::max(200, screenW * 3 / 5)));
    DeleteObject(font);

    // Layout in dialog units.
    const BoxParams params{IconFor(type)};
    const int16_t margin = 8, iconSide = params.icon ? ToUnitsY(32, m) : 0;
    const int16_t iconW = params.icon ? ToUnitsX(32, m) : 0;
    const int16_t textX = static_cast<int16_t>(margin + (params.icon ? iconW + margin : 0));
    const int16_t textW = ToUnitsX(textPx.cx, m), textH = ToUnitsY(textPx.cy, m);
    const int16_t bodyH = std::max(iconSide, textH);
    const int16_t buttonW = 40, buttonH = 14;
    // A short text still gets a box of 40 + 16 + 40 = 96 units, so the button keeps some room at
    // its sides.
    const int16_t width = std::max<int16_t>(static_cast<int16_t>(textX + textW + margin),
                                            static_cast<int16_t>(buttonW + 2 * margin + 40));
    // With neither text nor icon the body has no height and its lower margin goes too. A body of
    // 20 units puts the button at 8 + 20 + 8 = 36 and makes the height 36 + 14 + 4 + 2 = 56.
    const int16_t buttonY = static_cast<int16_t>(margin + bodyH + (bodyH ? margin : 0));
    const int16_t height = static_cast<int16_t>(buttonY + buttonH + margin / 2 + 2);

    std::vector<port::DialogItem> items;
    if (params.icon) items.push_back({"STATIC", kIconId, "", SS_ICON, margin, margin, iconW, iconSide});
    // The shorter of icon and text decides nothing: text 8 units high beside a body of 20 starts
    // at 8 + 6 = 14. The item refers to the characters of `body`, which therefore has to outlive
    // RunModal.
    items.push_back({"STATIC", kTextId, body.c_str(), SS_LEFT | SS_NOPREFIX, textX,
                     static_cast<int16_t>(margin + (bodyH - textH) / 2), textW, textH});
    items.push_back({"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                     static_cast<int16_t>((width - buttonW) / 2), buttonY, buttonW, buttonH});
    const port::DialogTemplate tmpl{0,      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    0,      0,
                                    width,  height,
                                    caption ? caption : "",
                                    8,      "Arial",
                                    items.data(), items.size()};
    const int16_t result =
        dialog_internal::RunModal(0, tmpl, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&params));
    return result < 0 ? 0 : IDOK;
}

}  // namespace win
