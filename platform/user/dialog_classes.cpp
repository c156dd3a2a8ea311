// The platform's own window classes: the dialog class, the three controls and the popup menu.
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::user_internal {

// Registers the built-in window classes by running one table of name, procedure, style and
// background through RegisterClass. It has to run before the first dialog is created, since the
// dialog window and its controls are created by these class names.
void RegisterControlClasses() {
    struct ClassDef {
        const char* name;
        WNDPROC proc;
        UINT style;
        int16_t background;
    };
    const ClassDef defs[] = {
        {dialog_internal::kDialogClass, dialog_internal::DialogWndProc, CS_SAVEBITS, COLOR_WINDOW},
        {"BUTTON", dialog_internal::ButtonWndProc, CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE},
        {"EDIT", dialog_internal::EditWndProc, 0, COLOR_WINDOW},
        {"STATIC", dialog_internal::StaticWndProc, 0, COLOR_WINDOW},
        {dialog_internal::kMenuClass, dialog_internal::MenuWndProc, CS_SAVEBITS, COLOR_MENU},
    };
    for (const ClassDef& def : defs) {
        WNDCLASS wc;
        wc.style = def.style;
        wc.lpfnWndProc = def.proc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        // The offset of one keeps colour index 0 apart from "no brush"; EraseBackground skips a
        // zero brush.
        wc.hbrBackground = static_cast<HBRUSH>(def.background + 1);
        wc.lpszClassName = def.name;
        RegisterClass(&wc);
    }
}

}  // namespace win::user_internal
