// The configure dialog: the timer interval, password protection on or off, the change-password
// dialog and the About box.
#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/password/password.h"
#include "module/saver/saver.h"

namespace {

constexpr int16_t kIntervalField = 101;
constexpr int16_t kProtectionBox = 108;
constexpr int16_t kSetPasswordButton = 109;
constexpr int16_t kAboutCommand = 110;
constexpr int16_t kInfoButton = 111;
constexpr uint16_t kChangePasswordTemplate = 2000;

// Taken when the dialog starts; the dialog lives until OK or Abbruch.
HWND OkButton;
HWND SetPasswordButton;
const module_state::KeepInitialValues kKept{OkButton, SetPasswordButton};

void InitConfigureDialog(HWND dialog) {
    LoadSaverStrings();
    ReadSaverSettings();
    // Only a hand-edited profile holds a flag other than 0 and 1. Any nonzero value means "on",
    // and the box must turn it off with one click, which flipping bit 0 of, say, 5 would not.
    if (PasswordProtected != 0) PasswordProtected = 1;
    SetDlgItemInt(dialog, kIntervalField, Speed, FALSE);
    SendDlgItemMessage(dialog, kProtectionBox, BM_SETCHECK, PasswordProtected, 0);
    SetPasswordButton = GetDlgItem(dialog, kSetPasswordButton);
    EnableWindow(SetPasswordButton, static_cast<BOOL>(PasswordProtected));
    OkButton = GetDlgItem(dialog, IDOK);
}

void SaveSettings(HWND dialog) {
    BOOL readable = FALSE;
    UINT interval = GetDlgItemInt(dialog, kIntervalField, &readable, FALSE);
    Speed = readable ? static_cast<WORD>(interval) : 0;
    PasswordProtected = static_cast<WORD>(IsDlgButtonChecked(dialog, kProtectionBox));
    WriteProfileNumber(SaverSection, SpeedKey, static_cast<int16_t>(Speed));
    WriteProfileNumber(SaverSection, ProtectionKey, static_cast<int16_t>(PasswordProtected));
}

void ToggleProtection(HWND dialog) {
    PasswordProtected ^= 1;
    CheckDlgButton(dialog, kProtectionBox, PasswordProtected);
    EnableWindow(SetPasswordButton, static_cast<BOOL>(PasswordProtected));
}

void RunChangePassword(HWND dialog) {
    DLGPROC proc = MakeProcInstance(&DLGCHANGEPASSWORD, ModuleInstance);
    if (!proc) return;
    DialogBox(ModuleInstance, MAKEINTRESOURCE(kChangePasswordTemplate), dialog, proc);
    FreeProcInstance(proc);
    // The set-password button may have lost its place as the focus; OK becomes the default.
    SendMessage(dialog, WM_NEXTDLGCTL, OkButton, 1);
}

BOOL OnCommand(HWND dialog, WPARAM id) {
    switch (static_cast<int16_t>(id)) {
    case IDOK:
        SaveSettings(dialog);
        EndDialog(dialog, TRUE);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, FALSE);
        return TRUE;
    case kProtectionBox:
        ToggleProtection(dialog);
        return FALSE;
    case kSetPasswordButton:
        RunChangePassword(dialog);
        return FALSE;
    case kAboutCommand:
    case kInfoButton:
        ShowAboutBox(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        InitConfigureDialog(dialog);
        return TRUE;  // the dialog manager puts the focus on the interval field
    }
    if (message == WM_COMMAND) return OnCommand(dialog, wParam);
    if (HelpMessage != 0 && message == HelpMessage) {
        ShowAboutBox(dialog);
        return FALSE;
    }
    return FALSE;
}
