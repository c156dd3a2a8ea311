// The About box, modal to the configure dialog.
#include "module/host/host.h"
#include "module/common/module_state.h"
#include "module/saver/saver.h"

namespace {
constexpr uint16_t kAboutTemplate = 150;

// Set while an About box runs: a second F1 that was already queued must not stack another one.
WORD AboutBoxOpen;
const module_state::KeepInitialValues kKept{AboutBoxOpen};
}  // namespace

void ShowAboutBox(HWND owner) {
    if (AboutBoxOpen) return;
    DLGPROC proc = MakeProcInstance(&ABOUTDLGPROC, ModuleInstance);
    if (!proc) return;
    AboutBoxOpen = 1;
    DialogBoxParam(ModuleInstance, MAKEINTRESOURCE(kAboutTemplate), owner, proc, 0);
    AboutBoxOpen = 0;
    FreeProcInstance(proc);
}

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, TRUE);
        return TRUE;
    }
    // HelpMessage included: F1 in the About box does nothing.
    return FALSE;
}
