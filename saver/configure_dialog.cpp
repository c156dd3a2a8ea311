// Temporary configure dialog and About box so the tree links; the real dialog replaces this file.
#include "saver/saver.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, wParam == IDOK ? TRUE : FALSE);
        return TRUE;
    }
    return FALSE;
}

void ShowAboutBox(HWND) {}

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, TRUE);
        return TRUE;
    }
    return FALSE;
}
