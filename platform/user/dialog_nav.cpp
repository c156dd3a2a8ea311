// Keyboard navigation in dialogs: Tab order, groups, Enter and Esc, mnemonics.
#include <string>

#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

// Turns keystrokes in a dialog into focus moves and commands. IsDialogMessage returns TRUE for a
// message it has used up, and the modal loop dispatches just the others. For WM_KEYDOWN and
// WM_CHAR the focused control is first asked by WM_GETDLGCODE whether it wants the key. Tab,
// arrows and mnemonics search the list from TabOrder, with Cycle doing the wrapping. The list is
// built anew for each search, so controls created or destroyed in between are taken into account.
std::vector<HWND> TabOrder(HWND dialog) {
    std::vector<HWND> order;
    if (DialogData* d = GetDialog(dialog))
        for (HWND h : d->items)
            if (IsWindow(h) && GetParent(h) == dialog) order.push_back(h);
    // Controls created later (or children of a window that is no dialog) follow in creation order.
    std::vector<HWND> rest = user_internal::ChildrenTopFirst(dialog);
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        bool known = false;
        for (HWND h : order) known = known || h == *it;
        if (!known) order.push_back(*it);
    }
    return order;
}

unsigned char AnsiUpperChar(unsigned char c) {
    // Small letters lie 32 above their capitals: 0xE9 becomes 0xC9. 0xF7 is the division sign and
    // 0xFF has no capital at that distance, so both stay as they are.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 32);
    return c;
}

namespace {

// Looks at the control's own WS_VISIBLE bit, not at whether it can be seen, so the first control
// can be chosen while the dialog is still hidden.
bool Usable(HWND h) { return (GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(h); }

int IndexOf(const std::vector<HWND>& v, HWND h) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == h) return static_cast<int>(i);
    return -1;
}

// Steps through v from `start` (exclusive) in direction `step`, wrapping, and returns the first
// window that `ok` accepts, or 0.
template <class Ok>
HWND Cycle(const std::vector<HWND>& v, int lo, int hi, int start, bool previous, Ok ok) {
    const int n = hi - lo;
    if (n <= 0) return 0;
    // The loop steps before it tests, so a search without a start begins one place before its
    // goal: with lo 0 and hi 3, forward starts at 2 and tests 0 first; backward starts at 0 and
    // tests 2 first.
    int i = start < lo ? (previous ? lo : hi - 1) : start;  // with no start: begin at an end
    // n steps come back to the start itself, which is therefore tested last and can be the result.
    for (int k = 0; k < n; ++k) {
        i = previous ? (i - 1 < lo ? hi - 1 : i - 1) : (i + 1 >= hi ? lo : i + 1);
        if (ok(v[static_cast<size_t>(i)])) return v[static_cast<size_t>(i)];
    }
    return 0;
}

UINT DlgCode(HWND h, MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessage(h, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

// The mnemonic letter of a static or button text ('&' followed by the letter; "&&" is a '&').
unsigned char Mnemonic(HWND h) {
    const UINT code = DlgCode(h);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) return 0;
    if ((code & DLGC_STATIC) && (GetWindowLong(h, GWL_STYLE) & SS_NOPREFIX)) return 0;
    std::string text(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(h, text.data(), static_cast<int16_t>(text.size()))));
    // Stops one short of the end, so a trailing '&' is no mark.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return AnsiUpperChar(static_cast<unsigned char>(text[i + 1]));
        // Passes over the second '&' of a pair, so "A&&&B" still finds B.
        ++i;
    }
    return 0;
}

bool HandleMnemonic(HWND dialog, HWND focus, unsigned char ch) {
    const unsigned char want = AnsiUpperChar(ch);
    // Blanks and control characters are no mnemonics. This also keeps the 0 that Mnemonic returns
    // for "none" from ever matching.
    if (want <= ' ') return false;
    const std::vector<HWND> order = TabOrder(dialog);
    // Starts after the focused control, so pressing a letter shared by several controls moves on
    // from one to the next.
    HWND hit = Cycle(order, 0, static_cast<int>(order.size()), IndexOf(order, focus), false,
                     [&](HWND h) { return Usable(h) && Mnemonic(h) == want; });
    if (!hit) return false;
    const UINT code = DlgCode(hit);
    if (code & DLGC_STATIC) {
        // A label (or a group box) hands its mnemonic to the control that follows it.
        DlgSetFocus(dialog, GetNextDlgTabItem(dialog, hit, FALSE));
    } else if (IsPushButton(hit)) {
        // A push button is clicked without a focus move from here; other controls get the focus
        // first.
        SendMessage(hit, BM_CLICK_INTERNAL, 0, 0);
    } else {
        DlgSetFocus(dialog, hit);
        SendMessage(hit, BM_CLICK_INTERNAL, 0, 0);
    }
    return true;
}

void SendCommand(HWND dialog, int16_t id) {
    HWND ctl = GetDlgItem(dialog, id);
    // A disabled control blocks its command, but a missing one does not: Esc sends IDCANCEL even
    // to a dialog without a Cancel button, with a control handle of 0.
    if (ctl && !IsWindowEnabled(ctl)) return;
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(ctl, BN_CLICKED));
}

int16_t DefaultId(HWND dialog, HWND focus) {
    // A focused push button takes Enter before the dialog's default button.
    if (focus && IsDescendant(dialog, focus) && IsPushButton(focus)) return GetDlgCtrlID(focus);
    const auto def = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
    // The high word tells a dialog with a default id from one without; the latter falls back to
    // IDOK.
    return HIWORD(def) == DC_HASDEFID ? static_cast<int16_t>(LOWORD(def)) : IDOK;
}

bool HandleKeyDown(HWND dialog, MSG* msg, HWND focus) {
    // The message goes along, so the control can decide by the key. The dialog window itself is
    // not asked.
    const UINT code = focus == dialog ? 0 : DlgCode(msg->hwnd, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    const bool shift = GetKeyState(static_cast<int16_t>(VK_SHIFT)) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        // With the focus on the dialog itself there is no start, and Tab goes to the first usable
        // stop, Shift+Tab to the last.
        DlgSetFocus(dialog, GetNextDlgTabItem(dialog, focus == dialog ? 0 : focus, shift));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if ((code & DLGC_WANTARROWS) || focus == dialog) return false;
        DlgSetFocus(dialog, GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP));
        return true;
    case VK_RETURN:
        SendCommand(dialog, DefaultId(dialog, focus));
        return true;
    case VK_ESCAPE:
        SendCommand(dialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

}  // namespace

}  // namespace win::dialog_internal

namespace win {

using namespace dialog_internal;

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
    // Messages for windows outside this dialog are left to the normal dispatch.
    if (msg->hwnd != dialog && !IsDescendant(dialog, msg->hwnd)) return FALSE;
    HWND focus = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN:
        return HandleKeyDown(dialog, msg, focus) ? TRUE : FALSE;
    case WM_CHAR: {
        const UINT code = focus == dialog ? 0 : DlgCode(focus, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
        return HandleMnemonic(dialog, focus, static_cast<unsigned char>(msg->wParam)) ? TRUE : FALSE;
    }
    case WM_SYSCHAR:
        // Alt with a letter is meant as a mnemonic even in a control that takes characters, so its
        // dialog code is not asked for.
        return HandleMnemonic(dialog, focus, static_cast<unsigned char>(msg->wParam)) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> order = TabOrder(dialog);
    HWND next = Cycle(order, 0, static_cast<int>(order.size()), IndexOf(order, control), previous != 0,
                      [](HWND h) { return (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) && Usable(h); });
    // Returns the control passed in when no tab stop is usable, so the result is 0 just when the
    // caller passed 0.
    return next ? next : control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> order = TabOrder(dialog);
    const int at = IndexOf(order, control);
    if (at < 0) return control;
    // A group runs from a WS_GROUP control up to the next one: with the style on items 0 and 3,
    // item 2 gives lo 0 and hi 3, and the arrows wrap within 0 to 2.
    int lo = at, hi = at + 1;
    while (lo > 0 && !(GetWindowLong(order[static_cast<size_t>(lo)], GWL_STYLE) & WS_GROUP)) --lo;
    while (hi < static_cast<int>(order.size()) && !(GetWindowLong(order[static_cast<size_t>(hi)], GWL_STYLE) & WS_GROUP))
        ++hi;
    // Labels inside the group are stepped over.
    HWND next = Cycle(order, lo, hi, at, previous != 0,
                      [](HWND h) { return Usable(h) && !(DlgCode(h) & DLGC_STATIC); });
    return next ? next : control;
}

}  // namespace win
