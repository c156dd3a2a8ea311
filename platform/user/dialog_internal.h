// What the dialog manager's files and the controls share: the dialog's own record, the control
// window procedures, focus and default-button rules, and small drawing helpers in system colours.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/user.h"
#include "platform/user/port.h"

namespace win::dialog_internal {

constexpr const char* kDialogClass = "#32770";
// DM_GETDEFID's high word when the dialog has a default id.
constexpr WORD DC_HASDEFID = 0x534B;
// Private button message: behave as if clicked (mnemonics use it).
constexpr UINT BM_CLICK_INTERNAL = WM_USER + 0x60;

// The dialog's record, shared by its window and whoever must see it past a destruction from
// outside (the creator until the dialog stands, a modal loop): the last of them frees it.
struct DialogData {
    DialogData() = default;
    DialogData(const DialogData&) = delete;
    DialogData& operator=(const DialogData&) = delete;
    ~DialogData();

    DLGPROC proc = nullptr;
    HFONT font = 0;
    gdi_internal::FontMetrics metrics;
    std::vector<HWND> items;  // controls in template order: the tab order
    WORD defId = 0;           // 0: no default id
    HWND focusSave = 0;       // the control that gets the focus back on activation
    int16_t result = 0;
    bool ended = false;
    bool captionActive = false;
    bool destroyed = false;
};

DialogData* GetDialog(HWND hwnd);  // nullptr unless hwnd is a live dialog
bool HeldBeyondWindow(HWND dialog);  // a creator or a modal loop shares the record

// Creates a dialog from a template (resource or built at run time). `held` gets a share of the
// record for a modal loop; returns 0 when creation fails or the dialog died during WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, const port::DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                        LPARAM param, bool forceShow, std::shared_ptr<DialogData>* held);
// Runs the modal loop for a template; the body of DialogBoxParam and MessageBox.
int16_t RunModal(HINSTANCE instance, const port::DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param);

// Dialog units to pixels with a font's metrics.
int16_t UnitsToX(int16_t units, const gdi_internal::FontMetrics& m);
int16_t UnitsToY(int16_t units, const gdi_internal::FontMetrics& m);

// The controls of `dialog` in tab order (the template's order, then any added later).
std::vector<HWND> TabOrder(HWND dialog);
bool IsDescendant(HWND ancestor, HWND hwnd);
HWND TopLevelOf(HWND hwnd);
// Focus moved by the dialog manager (Tab, mnemonics, WM_NEXTDLGCTL, activation).
void DlgSetFocus(HWND dialog, HWND control);
// A push button of a dialog gained or lost the focus (`other` is the window on the other side).
void PushButtonFocusChanged(HWND button, bool gained, HWND other);
bool IsPushButton(HWND hwnd);
// The default handling of SC_CLOSE and WM_CLOSE: IDCANCEL unless Close is greyed.
void CloseAsCancel(HWND dialog);
// Drops the window's own system menu (it is being destroyed).
void ForgetSystemMenu(HWND hwnd);
// The state (MF_GRAYED, MF_DISABLED or 0) of a window's system-menu item, without making the
// window a changed copy of the menu.
UINT SystemMenuItemState(HWND hwnd, WPARAM command);
// Opens the system menu of a top-level window and runs it until it is left; a chosen item is
// sent to the window as WM_SYSCOMMAND.
void TrackSystemMenu(HWND owner, bool byKeyboard);
constexpr const char* kMenuClass = "#32768";

// Control window procedures (registered by RegisterControlClasses).
LRESULT ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuWndProc(HWND, UINT, WPARAM, LPARAM);

// ---- Drawing helpers --------------------------------------------------------------------------
void FillSys(HDC hdc, const RECT& r, int16_t colorIndex);
void FrameSys(HDC hdc, const RECT& r, int16_t colorIndex);
// A line from (x0, y0) up to, not including, (x1, y1).
void LineSys(HDC hdc, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colorIndex);
// The text with its mnemonic marks taken out ("&&" stays as one '&').
std::string StripMnemonic(const std::string& text);
// The window's text.
std::string WindowText(HWND hwnd);
// The dotted rectangle that marks the focus.
void DrawFocusDots(HDC hdc, const RECT& r);
// The control's font (WM_SETFONT), or the system font.
HFONT FontOr(HFONT font);
// Width in pixels of `count` bytes of `text` in `font`.
int16_t TextWidth(HFONT font, const char* text, int16_t count);
// Notifies the parent with WM_COMMAND(id, MAKELPARAM(hwnd, code)).
void Notify(HWND control, UINT code);
// The ANSI capital of a Windows-1252 byte (a-z and the accented small letters).
unsigned char AnsiUpperChar(unsigned char c);

}  // namespace win::dialog_internal
