// Configure mode: the saver's dialog-class hook and the modal configure dialog.
#include "module/host/host.h"

namespace {
constexpr uint16_t kConfigureTemplate = 2003;
}

// This saver's configure dialog holds only standard controls.
WORD RegisterSaverDialogClasses(HINSTANCE instance) {
    (void)instance;
    return 1;
}

WORD ShowConfigureDialog(HINSTANCE instance, WORD ownedByActiveWindow) {
    DLGPROC proc = MakeProcInstance(&SCREENSAVERCONFIGUREDIALOG, instance);
    if (!proc) return 0;
    HWND owner = ownedByActiveWindow ? GetActiveWindow() : 0;
    if (RegisterSaverDialogClasses(instance)) {
        SaverWindow = 0;
        DialogBox(instance, MAKEINTRESOURCE(kConfigureTemplate), owner, proc);
    }
    FreeProcInstance(proc);
    return 1;
}
