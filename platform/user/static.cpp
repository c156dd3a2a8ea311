// The STATIC class: text (left, centred, right; word-wrapped, '&' underlines the mnemonic unless
// SS_NOPREFIX; grey when disabled), an icon, and black, grey or white frames and rectangles.
#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

namespace {

// Kept for each control. Both handles belong to whoever sent them: nothing here deletes them, not
// even when they are replaced.
struct StaticData : user_internal::WindowRecord {
    HICON icon = 0;
    HFONT font = 0;
};

// The low four bits hold one number, the kind, not separate flags; they must be compared as a
// whole. Flags such as SS_NOPREFIX lie above them.
DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F; }
bool IsText(DWORD kind) { return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT; }

void PaintText(HDC hdc, HWND hwnd, const StaticData& s, const RECT& rc) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The background is filled here because WM_ERASEBKGND draws nothing, and it must happen even
    // when the text is empty, or the old text would stay visible.
    FillSys(hdc, rc, COLOR_WINDOW);
    const std::string text = WindowText(hwnd);
    if (text.empty()) return;
    UINT format = DT_WORDBREAK;
    const DWORD kind = style & 0x0F;
    if (kind == SS_CENTER) format |= DT_CENTER;
    else if (kind == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s.font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // DrawText gets a copy, since it takes a rectangle it may write to.
    RECT r = rc;
    DrawText(hdc, text.c_str(), static_cast<int16_t>(text.size()), &r, format);
    SelectObject(hdc, oldFont);
}

// BeginPaint also takes the update region off the window, so every path that got a context must
// reach EndPaint to give it back.
void Paint(HWND hwnd, const StaticData& s) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    switch (const DWORD kind = Kind(hwnd)) {
    case SS_ICON:
        // Filled before the icon is drawn, so that the previous icon does not show through the
        // transparent parts of the new one.
        FillSys(hdc, rc, COLOR_WINDOW);
        if (s.icon) DrawIcon(hdc, 0, 0, s.icon);
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillSys(hdc, rc, kind == SS_BLACKRECT ? COLOR_WINDOWFRAME : kind == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW);
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        // Only the outline: what lies inside belongs to the dialog and to other controls.
        FrameSys(hdc, rc, kind == SS_BLACKFRAME ? COLOR_WINDOWFRAME : kind == SS_GRAYFRAME ? COLOR_BTNSHADOW : COLOR_WINDOW);
        break;
    default:
        // A kind not known here paints nothing, yet the update region has been cleared, so no
        // further WM_PAINT follows for it.
        if (IsText(kind)) PaintText(hdc, hwnd, s, rc);
        break;
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticData* s = user_internal::ControlRecord<StaticData>(hwnd, message);
    // Without a record there is no state to work on, so the message gets default handling.
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as done without touching it. Each kind fills what it needs in
        // Paint, and the frame kinds rely on their inside being left alone.
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETFONT:
        s->font = wParam;
        // lParam says whether to redraw now; a sender still setting up the control can pass 0 and
        // save a repaint.
        if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_SETTEXT: {
        // The default handling stores the new text, which Paint reads back from the window; the
        // repaint is requested after that.
        const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_ENABLE:
        // The enabled state picks the text colour, normal or grey, so a change of state needs a
        // repaint.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case STM_SETICON: {
        // The previous icon goes back to the sender, who can then dispose of it or restore it
        // later; it is 0 the first time.
        const HICON old = s->icon;
        s->icon = wParam;
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case STM_GETICON:
        return s->icon;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win::dialog_internal
