// The change-password dialog: sets a first password, changes it or clears it, and writes the new
// stored form at once. Whether a password was stored when it opened fixes its mode.
#include <string.h>

#include "module/common/module_state.h"
#include "module/password/password.h"

char CurrentStoredPassword[kPasswordBufferSize];
WORD HelpViewerUsed = 0;
HWND OldPasswordEdit = 0;
HWND NewPasswordEdit = 0;
HWND ConfirmPasswordEdit = 0;
HWND ChangeOkButton = 0;
HWND OldPasswordLabel = 0;
HWND NewPasswordLabel = 0;
HWND ConfirmPasswordLabel = 0;
const module_state::KeepInitialValues kKept{CurrentStoredPassword, HelpViewerUsed, OldPasswordEdit,
    NewPasswordEdit, ConfirmPasswordEdit, ChangeOkButton, OldPasswordLabel, NewPasswordLabel,
    ConfirmPasswordLabel};

namespace {

constexpr int16_t kOldEdit = 104;
constexpr int16_t kNewEdit = 105;
constexpr int16_t kConfirmEdit = 106;
constexpr int16_t kOldLabel = 100;
constexpr int16_t kNewLabel = 101;
constexpr int16_t kConfirmLabel = 102;
constexpr DWORD kHelpContext = 9000;

bool PasswordSet() { return CurrentStoredPassword[0] != 0; }

void EnableNewPasswordEdits(BOOL enable) {
    EnableWindow(NewPasswordEdit, enable);
    EnableWindow(NewPasswordLabel, enable);
    EnableWindow(ConfirmPasswordEdit, enable);
    EnableWindow(ConfirmPasswordLabel, enable);
}

BOOL OnInit(HWND dialog) {
    OldPasswordEdit = GetDlgItem(dialog, kOldEdit);
    NewPasswordEdit = GetDlgItem(dialog, kNewEdit);
    ConfirmPasswordEdit = GetDlgItem(dialog, kConfirmEdit);
    ChangeOkButton = GetDlgItem(dialog, IDOK);
    OldPasswordLabel = GetDlgItem(dialog, kOldLabel);
    NewPasswordLabel = GetDlgItem(dialog, kNewLabel);
    ConfirmPasswordLabel = GetDlgItem(dialog, kConfirmLabel);
    PostMessage(OldPasswordEdit, EM_LIMITTEXT, kPasswordLimit, 0);
    PostMessage(NewPasswordEdit, EM_LIMITTEXT, kPasswordLimit, 0);
    PostMessage(ConfirmPasswordEdit, EM_LIMITTEXT, kPasswordLimit, 0);
    LockStoredCopy();
    GetPrivateProfileString(PasswordSection, PasswordKey, "", CurrentStoredPassword, sizeof CurrentStoredPassword,
                            ProfileFile);
    if (PasswordSet()) {
        EnableNewPasswordEdits(FALSE);
        SetFocus(OldPasswordEdit);
    } else {
        EnableWindow(OldPasswordEdit, FALSE);
        EnableWindow(OldPasswordLabel, FALSE);
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(ChangeOkButton, FALSE);
        SetFocus(NewPasswordEdit);
    }
    return FALSE;
}

void OnOldPasswordEdit(HWND dialog) {
    const Secret old(dialog, kOldEdit);
    EnableNewPasswordEdits(old.Empty() ? FALSE : TRUE);
}

void OnNewPasswordEdit(HWND dialog) {
    const Secret entry(dialog, kNewEdit);
    if (PasswordSet()) {
        EnableWindow(ChangeOkButton, TRUE);
        return;
    }
    SendMessage(dialog, DM_SETDEFID, entry.Empty() ? IDCANCEL : IDOK, 0);
    EnableWindow(ChangeOkButton, entry.Empty() ? FALSE : TRUE);
}

// The stored form of the dialog's mode is not needed once the dialog has ended.
void Finish(HWND dialog, int16_t result) {
    EndDialog(dialog, result);
    explicit_bzero(CurrentStoredPassword, sizeof CurrentStoredPassword);
}

void ReleaseHelpViewer(HWND dialog) {
    if (HelpViewerUsed != 0) WinHelp(dialog, HelpFileName, HELP_QUIT, 0);
}

// Which check, if any, refuses the entries.
enum class Check { Passed, WrongOld, Mismatch };

Check Verdict(const Secret& normalisedOld, const Secret& fresh, const Secret& confirmation) {
    if (PasswordSet() && lstrcmpi(normalisedOld.text, CurrentStoredPassword) != 0) return Check::WrongOld;
    if (lstrcmpi(fresh.text, confirmation.text) != 0) return Check::Mismatch;
    return Check::Passed;
}

// The entries are wiped before any message box runs, so that no secret outlives the comparison
// or the write.
BOOL OnOk(HWND dialog) {
    Check check;
    {
        Secret old(dialog, kOldEdit);
        NormalizePassword(old.text);
        Secret fresh(dialog, kNewEdit);
        const Secret confirmation(dialog, kConfirmEdit);
        check = Verdict(old, fresh, confirmation);
        if (check == Check::Passed) {
            Finish(dialog, TRUE);
            NormalizePassword(fresh.text);
            WritePrivateProfileString(PasswordSection, PasswordKey, fresh.text, ProfileFile);
        }
    }
    switch (check) {
        case Check::WrongOld:
            MessageBox(dialog, WrongOldPasswordText, ChangePasswordCaption, MB_OK | MB_ICONHAND);
            SetDlgItemText(dialog, kNewEdit, "");
            SetDlgItemText(dialog, kConfirmEdit, "");
            SetDlgItemText(dialog, kOldEdit, "");
            SetFocus(OldPasswordEdit);
            return FALSE;
        case Check::Mismatch:
            MessageBox(dialog, MismatchText, ChangePasswordCaption, MB_OK | MB_ICONHAND);
            SetDlgItemText(dialog, kNewEdit, "");
            SetDlgItemText(dialog, kConfirmEdit, "");
            SetFocus(NewPasswordEdit);
            return FALSE;
        case Check::Passed:
            break;
    }
    ReleaseHelpViewer(dialog);
    return TRUE;
}

BOOL OnCommand(HWND dialog, WPARAM id) {
    switch (id) {
        case kOldEdit:
            OnOldPasswordEdit(dialog);
            return FALSE;
        case kNewEdit:
            OnNewPasswordEdit(dialog);
            return FALSE;
        case IDOK:
            return OnOk(dialog);
        case IDCANCEL:
            Finish(dialog, FALSE);
            ReleaseHelpViewer(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL OnHelp(HWND dialog) {
    HelpViewerUsed = static_cast<WORD>(WinHelp(dialog, HelpFileName, HELP_CONTEXT, kHelpContext));
    if (HelpViewerUsed == 0) MessageBox(dialog, NoHelpText, SaverTitle, MB_OK);
    return FALSE;
}

}  // namespace

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return OnInit(dialog);
    if (message == WM_COMMAND) return OnCommand(dialog, wParam);
    if (HelpMessage != 0 && message == HelpMessage) return OnHelp(dialog);
    return FALSE;
}
