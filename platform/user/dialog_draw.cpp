// Small drawing helpers for the controls and window frames, all in system colours.
#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"

namespace win::dialog_internal {

// Draws the simple shapes and measures the texts that controls and frames are made of. Each
// drawing helper takes a system colour index and looks the colour up on every call, so a changed
// colour scheme shows at the next paint. GDI objects created here are also deleted here, and
// whatever was selected into the context before is put back.
void FillSys(HDC hdc, const RECT& r, int16_t colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

void FrameSys(HDC hdc, const RECT& r, int16_t colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FrameRect(hdc, &r, brush);
    DeleteObject(brush);
}

void LineSys(HDC hdc, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colorIndex) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colorIndex));
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveTo(hdc, x0, y0);
    LineTo(hdc, x1, y1);
    // The old pen goes back first, because a pen still selected into a context must not be
    // deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
}

std::string StripMnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps what follows: "&Open" gives "Open", "A&&B" gives "A&B". A lone
        // '&' at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

std::string WindowText(HWND hwnd) {
    // One byte more than the length, for the terminator; the resize then cuts the string to what
    // was really copied.
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int16_t>(text.size()))));
    return text;
}

void DrawFocusDots(HDC hdc, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // Every second pixel gets a dot: from left 10 to right 15 they fall on 10, 12 and 14. Right
    // and bottom are exclusive, hence the - 1 for the far edges.
    for (int16_t x = r.left; x < r.right; x = static_cast<int16_t>(x + 2)) {
        SetPixel(hdc, x, r.top, ink);
        SetPixel(hdc, x, static_cast<int16_t>(r.bottom - 1), ink);
    }
    for (int16_t y = r.top; y < r.bottom; y = static_cast<int16_t>(y + 2)) {
        SetPixel(hdc, r.left, y, ink);
        SetPixel(hdc, static_cast<int16_t>(r.right - 1), y, ink);
    }
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

int16_t TextWidth(HFONT font, const char* text, int16_t count) {
    if (count <= 0) return 0;
    // A context with nothing to draw on is enough for measuring.
    HDC hdc = gdi_internal::CreateScreenDC(POINT{}, {});
    HGDIOBJ old = SelectObject(hdc, FontOr(font));
    // The extent packs the width into the low word and the height into the high word.
    const int16_t width = static_cast<int16_t>(LOWORD(GetTextExtent(hdc, text, count)));
    SelectObject(hdc, old);
    gdi_internal::DeleteScreenDC(hdc);
    return width;
}

void Notify(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control, code));
}

}  // namespace win::dialog_internal
