// Modal dialogs: the owner is disabled while the dialog's own loop runs; every message passes the
// message-filter hook, then dialog navigation, then the ordinary dispatch, so other windows and
// their timers go on working behind the dialog.
#include "platform/user/dialog_internal.h"

namespace win::dialog_internal {

HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

bool IsDescendant(HWND ancestor, HWND hwnd) {
    for (HWND h = hwnd; h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD); h = GetParent(h))
        if (GetParent(h) == ancestor) return true;
    return false;
}

int16_t RunModal(HINSTANCE instance, const port::DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    HWND top = owner && IsWindow(owner) ? TopLevelOf(owner) : 0;
    std::shared_ptr<DialogData> d;
    HWND dialog = CreateFromTemplate(instance, tmpl, top, proc, param, true, &d);
    if (!dialog) return -1;

    const bool disabledOwner = top && IsWindowEnabled(top);
    if (disabledOwner) EnableWindow(top, FALSE);

    bool quit = false;
    WPARAM quitCode = 0;
    while (!d->ended && !d->destroyed) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    const int16_t result = d->destroyed && !d->ended ? int16_t{-1} : d->result;
    // The owner is enabled before the dialog goes, so that the activation can return to it.
    if (disabledOwner && IsWindow(top)) EnableWindow(top, TRUE);
    const bool wasActive = GetActiveWindow() == dialog;
    if (!d->destroyed) DestroyWindow(dialog);
    d.reset();
    if (top && IsWindow(top) && IsWindowVisible(top) && (wasActive || !GetActiveWindow()))
        SetActiveWindow(top);
    if (quit) PostQuitMessage(static_cast<int16_t>(quitCode));
    return result;
}

}  // namespace win::dialog_internal

namespace win {

int16_t DialogBoxParam(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc, LPARAM param) {
    const port::DialogTemplate* tmpl = port::FindDialogTemplate(templateId.id);
    if (!tmpl) return -1;
    return dialog_internal::RunModal(instance, *tmpl, owner, proc, param);
}

int16_t DialogBox(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateId, owner, proc, 0);
}

void EndDialog(HWND dialog, int16_t result) {
    dialog_internal::DialogData* d = dialog_internal::GetDialog(dialog);
    if (!d) return;
    d->result = result;
    d->ended = true;
    // A dialog without a modal loop of its own is only hidden; its creator destroys it.
    if (!dialog_internal::HeldBeyondWindow(dialog)) ShowWindow(dialog, SW_HIDE);
}

}  // namespace win
