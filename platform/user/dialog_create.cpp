// Building a dialog from its template: dialog units, the window, its controls (texts translated), WM_INITDIALOG, the
// first focus, showing and activating it.
#include "platform/gdi.h"
#include "platform/kernel/port.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

// The product is formed in 32 bits and narrowed only after the division, so a large unit count
// does not overflow midway. Fractions are cut towards zero: with an average width of 6, 50 units
// give 300 / 4 = 75 pixels and 7 units give 42 / 4 = 10.
int16_t UnitsToX(int16_t units, const gdi_internal::FontMetrics& m) {
    return static_cast<int16_t>(static_cast<int32_t>(units) * m.avgCharWidth / 4);
}

// Vertical units are eighths of the font height: at height 16, 14 units give 224 / 8 = 28 pixels.
int16_t UnitsToY(int16_t units, const gdi_internal::FontMetrics& m) {
    return static_cast<int16_t>(static_cast<int32_t>(units) * m.height / 8);
}

namespace {

// Stops at the first control that fails and leaves the earlier ones in place; the caller then
// destroys the whole dialog.
bool CreateControls(HWND dialog, DialogData* d, HINSTANCE instance, const port::DialogTemplate& tmpl) {
    for (size_t i = 0; i < tmpl.count; ++i) {
        const port::DialogItem& it = tmpl.items[i];
        HWND ctl = CreateWindowEx(0, it.className, it.text ? port::Translated(it.text) : "", it.style | WS_CHILD | WS_VISIBLE,
                                  UnitsToX(it.x, d->metrics), UnitsToY(it.y, d->metrics),
                                  UnitsToX(it.cx, d->metrics), UnitsToY(it.cy, d->metrics), dialog,
                                  static_cast<HMENU>(it.id), instance, nullptr);
        if (!ctl) return false;
        // Appending in template order matters, because this list is the tab order.
        d->items.push_back(ctl);
        SendMessage(ctl, WM_SETFONT, d->font, FALSE);
        // The first default push button wins, since later ones find defId already set. The low
        // four style bits hold the button kind.
        if (d->defId == 0 && IsPushButton(ctl) && (GetWindowLong(ctl, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
            d->defId = static_cast<WORD>(it.id);
    }
    return true;
}

POINT OwnerOrigin(HWND owner) {
    POINT origin;
    if (owner && IsWindow(owner)) ClientToScreen(owner, &origin);
    return origin;
}

}  // namespace

HWND CreateFromTemplate(HINSTANCE instance, const port::DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                        LPARAM param, bool forceShow, std::shared_ptr<DialogData>* held) {
    // This share keeps the record readable after the window is gone, which the `destroyed` checks
    // below depend on.
    auto d = std::make_shared<DialogData>();  // the creator's share, until the dialog stands
    d->proc = proc;
    d->font = gdi_internal::CreateDialogFont(tmpl.faceName ? tmpl.faceName : "Arial",
                                             tmpl.pointSize > 0 ? tmpl.pointSize : 8);
    d->metrics = gdi_internal::GetFontMetrics(d->font);

    // WS_VISIBLE is held back so that the dialog appears only once its controls exist and
    // WM_INITDIALOG has run; the template's own flag is looked at again below.
    const DWORD style = tmpl.style & ~WS_VISIBLE;
    const DWORD exStyle = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    const RECT in = user_internal::NonClientInsets(style, exStyle);
    const POINT origin = OwnerOrigin(owner);
    const int16_t x = static_cast<int16_t>(origin.x + UnitsToX(tmpl.x, d->metrics));
    const int16_t y = static_cast<int16_t>(origin.y + UnitsToY(tmpl.y, d->metrics));
    // The template gives the client size, so the frame is added: 150 pixels with insets of 3 on
    // each side make a window 156 wide.
    const int16_t w = static_cast<int16_t>(UnitsToX(tmpl.cx, d->metrics) + in.left + in.right);
    const int16_t h = static_cast<int16_t>(UnitsToY(tmpl.cy, d->metrics) + in.top + in.bottom);

    HWND dialog = CreateWindowEx(exStyle, kDialogClass, tmpl.caption ? port::Translated(tmpl.caption) : "", style, x, y, w, h,
                                 owner, 0, instance, &d);
    if (!dialog) return 0;
    if (!CreateControls(dialog, d.get(), instance, tmpl)) {
        DestroyWindow(dialog);
        return 0;
    }

    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    const LRESULT wantsFocus = SendMessage(dialog, WM_INITDIALOG, first, param);
    // The dialog procedure may have destroyed the dialog while handling WM_INITDIALOG, so this
    // comes before any further use of the handle.
    if (d->destroyed) return 0;
    // A zero answer means the procedure placed the focus itself, and it is then left alone.
    if (wantsFocus && first) DlgSetFocus(dialog, first);
    HWND focus = GetFocus();
    if (focus && IsDescendant(dialog, focus)) d->focusSave = focus;
    else if (wantsFocus) d->focusSave = first;

    if ((tmpl.style & WS_VISIBLE) || forceShow) {
        if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
        SetActiveWindow(dialog);
        focus = GetFocus();
        // Activation may already have put the focus inside the dialog; the saved control gets it
        // only if it is still elsewhere.
        if (d->focusSave && !(focus && IsDescendant(dialog, focus)) && !d->destroyed)
            SetFocus(d->focusSave);
    }
    // Showing, activating and focusing send messages too, so the dialog can also have died since
    // the first check.
    if (d->destroyed) return 0;
    if (held) *held = std::move(d);
    return dialog;
}

}  // namespace win::dialog_internal

namespace win {

// Modeless: no share of the record is kept here, and the dialog shows only if its template has
// WS_VISIBLE.
HWND CreateDialog(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc) {
    const port::DialogTemplate* tmpl = port::FindDialogTemplate(templateId.id);
    if (!tmpl) return 0;
    return dialog_internal::CreateFromTemplate(instance, *tmpl, owner, proc, 0, false, nullptr);
}

void MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect) return;
    gdi_internal::FontMetrics m;
    if (auto* d = dialog_internal::GetDialog(dialog)) {
        m = d->metrics;
    } else {
        // For a window that is no dialog, the units follow the font a template without face and
        // size would get. It is needed only for measuring and is deleted at once.
        HFONT font = gdi_internal::CreateDialogFont("Arial", 8);
        m = gdi_internal::GetFontMetrics(font);
        DeleteObject(font);
    }
    rect->left = dialog_internal::UnitsToX(rect->left, m);
    rect->right = dialog_internal::UnitsToX(rect->right, m);
    rect->top = dialog_internal::UnitsToY(rect->top, m);
    rect->bottom = dialog_internal::UnitsToY(rect->bottom, m);
}

}  // namespace win
