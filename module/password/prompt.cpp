// The password prompt shown when input wakes a protected saver: centred, owned by the saver
// window, closable only through OK and Cancel, and deaf to the commands that switch tasks.

#include "module/common/module_state.h"
#include "module/password/password.h"

WORD NoticeShowing = 0;
WORD NoticeClosing = 0;
DLGPROC NoticeInstance = nullptr;
const module_state::KeepInitialValues kKept{NoticeShowing, NoticeClosing, NoticeInstance};

namespace {

constexpr uint16_t kPromptTemplate = 2001;
constexpr uint16_t kNoticeTemplate = 2002;
constexpr int16_t kIconControl = 108;
constexpr int16_t kEntryEdit = 107;
constexpr UINT kGreyed = MF_DISABLED | MF_GRAYED;

// The dialog's window rectangle moved to the middle of the screen, in the system's own signed
// 16-bit arithmetic (each half truncated toward zero), without repainting. On a screen made of
// several monitors the middle is that of the one the platform names, so that the prompt never
// straddles two; its origin is added after the same arithmetic.
void CentreOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    RECT area;
    GetDialogArea(&area);
    const int16_t cx = static_cast<int16_t>(area.right - area.left);
    const int16_t cy = static_cast<int16_t>(area.bottom - area.top);
    const int16_t negWidth = static_cast<int16_t>(r.left - r.right);
    const int16_t negHeight = static_cast<int16_t>(r.top - r.bottom);
    const int16_t x = static_cast<int16_t>(area.left + static_cast<int16_t>(cx / 2 + negWidth / 2));
    const int16_t y = static_cast<int16_t>(area.top + static_cast<int16_t>(cy / 2 + negHeight / 2));
    MoveWindow(dialog, x, y, static_cast<int16_t>(-negWidth), static_cast<int16_t>(-negHeight), FALSE);
}

void InitPrompt(HWND dialog) {
    SendDlgItemMessage(dialog, kIconControl, STM_SETICON, LoadIcon(0, IDI_EXCLAMATION), 0);
    SetWindowText(dialog, SaverTitle);
    CentreOnScreen(dialog);
    PostMessage(GetDlgItem(dialog, kEntryEdit), EM_LIMITTEXT, kPasswordLimit, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | kGreyed);
}

void Refuse(HWND dialog) {
    GetSystemMenu(dialog, TRUE);
    EndDialog(dialog, FALSE);
}

// Both forms are wiped before anything else can run, the notice's modal loop included.
bool EntryMatches(HWND dialog) {
    Secret entry(dialog, kEntryEdit);
    // A locker that holds the screen checks the text itself; the profile is not ours to read then.
    if (LockerProtection() >= 0) return LockerAccepts(entry.text) != FALSE;
    Secret stored;
    GetPrivateProfileString(PasswordSection, PasswordKey, "", stored.text, kPasswordBufferSize, ProfileFile);
    return PasswordMatches(stored.text, entry.text);
}

void RunNotice(HWND dialog, HINSTANCE instance) {
    NoticeShowing = 1;
    NoticeInstance = MakeProcInstance(&DLGINVALIDPASSWORD, instance);
    if (NoticeInstance) {
        DialogBox(instance, MAKEINTRESOURCE(kNoticeTemplate), dialog, NoticeInstance);
        FreeProcInstance(NoticeInstance);
        NoticeInstance = nullptr;
    }
    NoticeShowing = 0;
}

BOOL OnOk(HWND dialog, HINSTANCE instance) {
    if (EntryMatches(dialog)) {
        EndDialog(dialog, TRUE);
        return TRUE;
    }
    RunNotice(dialog, instance);
    Refuse(dialog);
    return FALSE;
}

BOOL OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            // Swallowed while the prompt stands alone; the notice, when it runs, answers itself.
            return NoticeShowing == 0 ? static_cast<BOOL>(dialog) : FALSE;
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

WORD CheckPasswordOnWake(HWND saverWindow) {
    const HINSTANCE instance = GetWindowWord(saverWindow, GWW_HINSTANCE);
    // Read anew at every attempt: the configure dialog may have changed it while we ran. Under a
    // locker its reading at the start holds for the whole run.
    const int16_t locker = LockerProtection();
    if (locker == 0 || (locker < 0 && GetPrivateProfileInt(SaverSection, ProtectionKey, 0, ProfileFile) == 0)) return 1;
    DLGPROC prompt = MakeProcInstance(&DLGGETPASSWORD, instance);
    if (!prompt) return 0;
    const int16_t result = DialogBox(instance, MAKEINTRESOURCE(kPromptTemplate), saverWindow, prompt);
    FreeProcInstance(prompt);
    return result == TRUE ? 1 : 0;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
    switch (message) {
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            // Holding on to the activation, except while the notice needs it.
            return wParam == 0 && NoticeShowing == 0 ? TRUE : FALSE;
        case WM_INITDIALOG:
            InitPrompt(dialog);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) return OnOk(dialog, instance);
            if (wParam == IDCANCEL) Refuse(dialog);
            return FALSE;
        case WM_SYSCOMMAND:
            return OnSysCommand(dialog, wParam);
        default:
            return FALSE;
    }
}
