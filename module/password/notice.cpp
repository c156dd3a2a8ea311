// The wrong-password notice: shown by the prompt, ended by any command, and like the prompt deaf
// to the commands that switch tasks.
#include "module/password/password.h"

namespace {

constexpr int16_t kIconControl = 108;
constexpr int16_t kTextControl = -1;  // the notice's one text

void InitNotice(HWND dialog) {
    NoticeClosing = 0;
    SendDlgItemMessage(dialog, kIconControl, STM_SETICON, LoadIcon(0, IDI_HAND), 0);
    // What the locker's check had to say (a locked account) stands in place of the usual text.
    char said[256];
    if (LockerMessage(said, sizeof said) > 0) SetDlgItemText(dialog, kTextControl, said);
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetWindowText(dialog, SaverTitle);
}

}  // namespace

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_NCACTIVATE:
            // The caption stays active until a command ends the notice.
            return wParam == 0 && NoticeClosing == 0 ? TRUE : FALSE;
        case WM_INITDIALOG:
            InitNotice(dialog);
            return TRUE;
        case WM_COMMAND:
            NoticeClosing = 1;
            EndDialog(dialog, TRUE);
            return TRUE;
        case WM_SYSCOMMAND:
            if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW) return static_cast<BOOL>(dialog);
            if (wParam == SC_TASKLIST || wParam == SC_HOTKEY) return TRUE;
            return FALSE;
        default:
            return FALSE;
    }
}
