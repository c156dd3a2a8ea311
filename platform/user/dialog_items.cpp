// Reaching a dialog's controls by identifier: texts, numbers, check marks, messages.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"
#include "platform/user/wipe.h"

namespace win {

namespace {

// The text may be a password: the copy is locked and wiped as the control's own text is.
user_wipe::SecretString FullText(HWND ctl) {
    user_wipe::SecretString text = user_wipe::LockedString();
    // One extra byte makes room for the terminator, and the second resize cuts to what was copied:
    // "abc" takes 4 bytes, then shrinks to 3.
    text.resize(static_cast<size_t>(GetWindowTextLength(ctl)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(ctl, text.data(), static_cast<int16_t>(text.size()))));
    return text;
}

}  // namespace

// If several children share an id, the topmost one is returned.
HWND GetDlgItem(HWND dialog, int16_t id) {
    if (!dialog || !IsWindow(dialog)) return 0;
    for (HWND ctl : user_internal::ChildrenTopFirst(dialog))
        if (GetDlgCtrlID(ctl) == id) return ctl;
    return 0;
}

// The stored word is read as signed, so an id of 0xFFFF matches -1.
int16_t GetDlgCtrlID(HWND hwnd) { return static_cast<int16_t>(GetWindowWord(hwnd, GWW_ID)); }

int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Emptied first, so that a missing control leaves an empty string. Longer text is cut to fit:
    // "Settings" with size 5 gives "Sett" and returns 4.
    buffer[0] = '\0';
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) return 0;
    const user_wipe::SecretString text = FullText(ctl);
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}

void SetDlgItemText(HWND dialog, int16_t id, const char* text) {
    if (HWND ctl = GetDlgItem(dialog, id)) SendMessage(ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Blanks around the number are allowed; anything else that is no digit (after an optional '-'
// when signed) makes the text unreadable, as does a value outside the 16-bit range.
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned) {
    // Cleared up front so that each early return of 0 reads as a failure; only this flag tells it
    // from a real 0.
    if (translated) *translated = FALSE;
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) return 0;
    const user_wipe::SecretString text = FullText(ctl);
    size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    bool negative = false;
    if (isSigned && i < end && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Nothing but blanks, or a lone '-', is not a number.
    if (i == end) return 0;
    uint32_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        // Checked after each digit, so value never exceeds 65535 * 10 + 9 and cannot wrap in 32
        // bits, however long the text.
        if (value > 65535) return 0;
    }
    // The negative side reaches one further: "-32768" is accepted, "32768" is not.
    if (isSigned && value > (negative ? 32768u : 32767u)) return 0;
    if (translated) *translated = TRUE;
    // A negative number is returned as its 16-bit two's complement: "-5" gives 0x10000 - 5 =
    // 65531, which the caller casts back to int16_t.
    return static_cast<UINT>(negative ? 0x10000u - value : value);
}

void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned) {
    // The longest signed text, "-32768", needs 7 bytes with its terminator.
    char text[8];
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

void CheckDlgButton(HWND dialog, int16_t id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int16_t id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// A missing control yields 0, so IsDlgButtonChecked reports it the same way as an unchecked
// button.
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? SendMessage(ctl, message, wParam, lParam) : 0;
}

}  // namespace win
