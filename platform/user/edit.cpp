// The EDIT class, single line: typing, Backspace, Delete, caret keys with Shift selecting, a
// text limit, password display, and -- without ES_AUTOHSCROLL -- no more text than fits the
// visible width. Changes and focus changes are told to the parent. The text may be a password:
// it is kept in one buffer, locked in memory, zeroed before it is freed, replaced or given up
// when it grows.
#include <algorithm>
#include <string_view>

#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"
#include "platform/user/wipe.h"

namespace win::dialog_internal {

namespace {

// This limit applies until EM_LIMITTEXT sets another. Only Replace checks the limit, so text given
// at creation or by WM_SETTEXT may be longer.
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 65535;
constexpr int16_t kMargin = 2;  // pixels kept free at each side of the text

// The control's whole state, created by ControlRecord on the window's first message. Both caret
// and anchor must stay between 0 and text.size(); equal values mean that nothing is selected. Code
// that changes the text has to set both again.
struct EditData : user_internal::WindowRecord {
    user_wipe::SecretString text = user_wipe::LockedString();
    size_t limit = kDefaultLimit;
    size_t caret = 0;   // the selection runs from anchor to caret
    size_t anchor = 0;
    int16_t scroll = 0;  // pixels scrolled to the left (ES_AUTOHSCROLL)
    bool focused = false;
    // Stays false until WM_CREATE is handled; until then Changed sends the parent no
    // notifications.
    bool created = false;
    HFONT font = 0;

    // Runs when the record is dropped, which ControlRecord does on WM_NCDESTROY.
    ~EditData() { user_wipe::Wipe(text); }
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

bool IsPassword(HWND hwnd) { return (Style(hwnd) & ES_PASSWORD) != 0; }

// A password gives one star per byte, so a position in the shown string is the same position in
// e.text, and measuring, painting and hit testing can share indexes.
std::string Shown(HWND hwnd, std::string_view text) {
    return IsPassword(hwnd) ? std::string(text.size(), '*') : std::string(text);
}

int16_t WidthOf(const EditData& e, const std::string& shown, size_t count) {
    return TextWidth(e.font, shown.c_str(), static_cast<int16_t>(std::min(count, shown.size())));
}

int16_t VisibleWidth(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return static_cast<int16_t>(rc.right - 2 * kMargin);
}

// Scrolls just far enough to bring the caret into view. With 96 visible pixels and no scroll, a
// caret at x = 120 sets scroll to 24; moving it back to x = 10 then gives 10 - 24 < 0, so scroll
// becomes 10.
void ScrollToCaret(HWND hwnd, EditData& e) {
    if (!(Style(hwnd) & ES_AUTOHSCROLL)) {
        e.scroll = 0;
        return;
    }
    const int16_t x = WidthOf(e, Shown(hwnd, e.text), e.caret);
    const int16_t visible = VisibleWidth(hwnd);
    if (x - e.scroll > visible) e.scroll = static_cast<int16_t>(x - visible);
    if (x - e.scroll < 0) e.scroll = x;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// The text lives here only: GetWindowText asks the control, so the window manager keeps no copy.
void Changed(HWND hwnd, EditData& e) {
    ScrollToCaret(hwnd, e);
    Redraw(hwnd);
    if (!e.created) return;
    Notify(hwnd, EN_UPDATE);
    // The parent's code runs during EN_UPDATE and may destroy this window, and the record with it.
    // Callers should not touch `e` after Changed returns.
    if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `s`, unless the limit or the visible width refuses it.
bool Replace(HWND hwnd, EditData& e, const std::string& s) {
    const size_t lo = std::min(e.caret, e.anchor), hi = std::max(e.caret, e.anchor);
    // The size after the edit, worked out before anything changes, so a refusal leaves text and
    // selection as they were. Replacing positions 1 to 3 of "hello" with three characters gives 5
    // - 2 + 3 = 6, and the caret lands at 1 + 3 = 4.
    const size_t size = e.text.size() - (hi - lo) + s.size();
    bool tooWide = false;
    // An empty `s` is a deletion, which skips the width test.
    if (!(Style(hwnd) & ES_AUTOHSCROLL) && !s.empty()) {
        // A password's stars are measured without putting the would-be text together.
        const std::string_view t = e.text;
        const std::string shown =
            IsPassword(hwnd) ? std::string(size, '*') : std::string(t.substr(0, lo)) + s + std::string(t.substr(hi));
        tooWide = WidthOf(e, shown, size) > VisibleWidth(hwnd);
    }
    if (size > e.limit || tooWide) {
        Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    e.text.replace(lo, hi - lo, s);
    e.caret = e.anchor = lo + s.size();
    Changed(hwnd, e);
    return true;
}

void MoveCaret(HWND hwnd, EditData& e, size_t to) {
    e.caret = std::min(to, e.text.size());
    // GetKeyState is negative while the key is down. Without Shift the anchor follows the caret
    // and the selection collapses; with Shift it stays behind and the selection stretches.
    if (GetKeyState(static_cast<int16_t>(VK_SHIFT)) >= 0) e.anchor = e.caret;
    ScrollToCaret(hwnd, e);
    Redraw(hwnd);
}

bool KeyDown(HWND hwnd, EditData& e, WPARAM vk) {
    const bool hasSelection = e.caret != e.anchor;
    switch (vk) {
    case VK_BACK:
        // With nothing selected, the character before the caret is selected first, so Replace
        // removes it like any selection. At position 0 the two stay equal and nothing happens.
        if (!hasSelection && e.caret > 0) e.anchor = e.caret - 1;
        if (e.caret != e.anchor) Replace(hwnd, e, "");
        return true;
    case VK_DELETE:
        if (!hasSelection && e.caret < e.text.size()) e.anchor = e.caret + 1;
        if (e.caret != e.anchor) Replace(hwnd, e, "");
        return true;
    case VK_LEFT:
        MoveCaret(hwnd, e, e.caret > 0 ? e.caret - 1 : 0);
        return true;
    case VK_RIGHT:
        MoveCaret(hwnd, e, e.caret + 1);
        return true;
    case VK_HOME:
        MoveCaret(hwnd, e, 0);
        return true;
    case VK_END:
        MoveCaret(hwnd, e, e.text.size());
        return true;
    default:
        return false;
    }
}

// Finds the character boundary nearest to a client x, including the one after the last character.
// With characters 8 pixels wide and no scroll, the boundaries lie at 2, 10, 18; x = 13 is 3 from
// the second and 5 from the third, so the result is 1. A tie goes to the earlier boundary.
size_t CharAt(HWND hwnd, const EditData& e, int16_t x) {
    const std::string shown = Shown(hwnd, e.text);
    size_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i <= shown.size(); ++i) {
        const int d = std::abs(kMargin - e.scroll + WidthOf(e, shown, i) - x);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

void Paint(HWND hwnd, const EditData& e) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillSys(hdc, rc, COLOR_WINDOW);
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(e.font));
    const int16_t th = static_cast<int16_t>(HIWORD(GetTextExtent(hdc, "M", 1)));
    const int16_t y = static_cast<int16_t>(std::max(0, (rc.bottom - th) / 2));
    const std::string shown = Shown(hwnd, e.text);
    const int16_t x0 = static_cast<int16_t>(kMargin - e.scroll);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (!shown.empty()) TextOut(hdc, x0, y, shown.c_str(), static_cast<int16_t>(shown.size()));
    if (e.focused) {
        const auto xAt = [&](size_t i) { return static_cast<int16_t>(x0 + WidthOf(e, shown, i)); };
        const size_t lo = std::min(e.caret, e.anchor), hi = std::max(e.caret, e.anchor);
        // Selection and caret are inverted over the finished text, so they must be drawn after
        // TextOut.
        if (lo != hi) {
            RECT sel{xAt(lo), y, xAt(hi), static_cast<int16_t>(y + th)};
            InvertRect(hdc, &sel);
        }
        const int16_t cx = xAt(e.caret);
        RECT caret{cx, y, static_cast<int16_t>(cx + 1), static_cast<int16_t>(y + th)};
        InvertRect(hdc, &caret);
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT GetText(const EditData& e, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    // A size of 0 has to be caught here, since size - 1 below would wrap. The size counts the
    // terminator: size 5 with "abcdef" copies "abcd" and returns 4.
    if (!out || size == 0) return 0;
    const size_t n = std::min(e.text.size(), static_cast<size_t>(size - 1));
    e.text.copy(out, n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditData* e = user_internal::ControlRecord<EditData>(hwnd, message);
    // Also taken on WM_NCDESTROY, when the record has just been freed.
    if (!e) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) e->text = cs->lpszName;
        e->created = true;
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd, *e);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so no separate erasing is needed.
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_SETFONT:
        e->font = wParam;
        if (lParam) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return e->font;
    case WM_SETTEXT:
        // Wiped before the assignment, so that no tail of a longer old text stays in the buffer.
        user_wipe::Wipe(e->text);
        e->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        e->caret = e->anchor = 0;
        Changed(hwnd, *e);
        return TRUE;
    case WM_GETTEXT:
        return GetText(*e, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(e->text.size());
    case WM_CHAR: {
        const auto ch = static_cast<unsigned char>(wParam);
        // Control codes are dropped here; Backspace and Delete do their work in WM_KEYDOWN and
        // must not also insert a character.
        if (ch >= 0x20 && ch != 0x7F && IsWindowEnabled(hwnd)) Replace(hwnd, *e, std::string(1, static_cast<char>(ch)));
        return 0;
    }
    case WM_KEYDOWN:
        if (IsWindowEnabled(hwnd) && KeyDown(hwnd, *e, wParam)) return 0;
        break;
    case WM_SETFOCUS:
        e->focused = true;
        // Gaining focus selects the whole text, with the caret at its end.
        e->anchor = 0;
        e->caret = e->text.size();
        ScrollToCaret(hwnd, *e);
        Redraw(hwnd);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        Redraw(hwnd);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs other handlers, which may destroy the window or move the focus on; `e` may
        // be used only after this check. The click position then replaces the select-all made by
        // WM_SETFOCUS.
        if (!IsWindow(hwnd) || GetFocus() != hwnd) return 0;
        e->caret = e->anchor = CharAt(hwnd, *e, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer than a new limit is not cut.
        e->limit = wParam ? wParam : kLargestLimit;
        return 0;
    case EM_SETSEL: {
        const auto v = static_cast<DWORD>(lParam);
        // The low word is the anchor and the high word the caret, both clamped: 0 and 0xFFFF on
        // "abc" select 0 to 3.
        e->anchor = std::min<size_t>(LOWORD(v), e->text.size());
        e->caret = std::min<size_t>(HIWORD(v), e->text.size());
        ScrollToCaret(hwnd, *e);
        Redraw(hwnd);
        return 0;
    }
    case EM_GETSEL:
        return static_cast<LRESULT>(
            MAKELPARAM(static_cast<WORD>(std::min(e->caret, e->anchor)), static_cast<WORD>(std::max(e->caret, e->anchor))));
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win::dialog_internal
