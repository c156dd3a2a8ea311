// The dialog class's window procedure and the default dialog procedure: the dialog procedure is
// asked first; what it leaves gets the default handling.
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

namespace {

// A dialog's messages enter DialogWndProc, which attaches a shared DialogData when the window is
// created, asks the dialog's own procedure first and hands what that leaves to DefDlgProc.
// GetDialog is the checked way from a window handle to that data and gives null for other window
// classes. Two values outlive single messages: focusSave, the control that gets the focus back on
// activation, and defId, the button that is default while no push button has the focus. On
// WM_NCDESTROY the link is cut, but the data lives on while another share exists.
bool IsDialogClass(HWND hwnd) {
    char name[16];
    return GetClassName(hwnd, name, sizeof name) > 0 && lstrcmpi(name, kDialogClass) == 0;
}

// The window's share of its record.
struct DialogLink : user_internal::WindowRecord {
    explicit DialogLink(std::shared_ptr<DialogData> d) : data(std::move(d)) {}
    std::shared_ptr<DialogData> data;
};

// The cast is unchecked, so the caller must already know that the window is of the dialog class.
// GetDialog tests this first.
const std::shared_ptr<DialogData>* LinkedRecord(HWND hwnd) {
    auto* link = static_cast<DialogLink*>(user_internal::GetWindowRecord(hwnd));
    return link ? &link->data : nullptr;
}

// Makes the push button `focusButton` the default one, or, with 0, the button of the default id.
void UpdateDefaultButtons(HWND dialog, HWND focusButton) {
    DialogData* d = GetDialog(dialog);
    if (!d) return;
    for (HWND ctl : TabOrder(dialog)) {
        if (!IsPushButton(ctl)) continue;
        // Without a focused button the id decides, compared as a signed 16-bit value: a defId of
        // 0xFFFF matches a control whose id is -1.
        const bool want = focusButton ? ctl == focusButton : GetDlgCtrlID(ctl) == static_cast<int16_t>(d->defId);
        const DWORD type = GetWindowLong(ctl, GWL_STYLE) & 0x0F;
        // Buttons that already have the right style get no message, which spares them a needless
        // redraw.
        if (want != (type == BS_DEFPUSHBUTTON))
            SendMessage(ctl, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

HWND FocusTarget(HWND dialog, DialogData* d) {
    // The saved handle may be stale, so it counts only while it still names a window inside this
    // dialog. Otherwise the first tab stop is used.
    if (d->focusSave && IsWindow(d->focusSave) && IsDescendant(dialog, d->focusSave)) return d->focusSave;
    return GetNextDlgTabItem(dialog, 0, FALSE);
}

}  // namespace

DialogData* GetDialog(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd) || !IsDialogClass(hwnd)) return nullptr;
    const std::shared_ptr<DialogData>* d = LinkedRecord(hwnd);
    return d ? d->get() : nullptr;
}

// The window's link is one share, so a count above one means somebody else holds the data too.
// During WM_NCDESTROY the local copy in DialogWndProc also counts until the link is removed.
bool HeldBeyondWindow(HWND dialog) {
    const std::shared_ptr<DialogData>* d = LinkedRecord(dialog);
    return d && d->use_count() > 1;
}

DialogData::~DialogData() {
    if (font) DeleteObject(font);
}

// The control is asked through WM_GETDLGCODE instead of comparing class names, so any control that
// answers as a push button takes part in the default button handling.
bool IsPushButton(HWND hwnd) {
    const LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void DlgSetFocus(HWND dialog, HWND control) {
    if (!control || !IsWindow(control)) return;
    SetFocus(control);
    if (DialogData* d = GetDialog(dialog)) {
        // SetFocus runs message handlers that may move the focus on or destroy the dialog. That is
        // why the dialog is looked up afterwards and the actual focus is saved, not `control`.
        HWND focus = GetFocus();
        if (focus && IsDescendant(dialog, focus)) d->focusSave = focus;
    }
}

void PushButtonFocusChanged(HWND button, bool gained, HWND other) {
    HWND dialog = GetParent(button);
    if (!GetDialog(dialog)) return;
    // When the focus goes to another push button of the same dialog, nothing is done on the loss,
    // because that button's own gain sets the default. Any other loss returns the default to the
    // defId button.
    if (gained) UpdateDefaultButtons(dialog, button);
    else if (!(other && IsWindow(other) && GetParent(other) == dialog && IsPushButton(other)))
        UpdateDefaultButtons(dialog, 0);
}

void CloseAsCancel(HWND dialog) {
    const UINT state = GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
    // 0xFFFF means the menu has no close item, which does not block closing; a greyed or disabled
    // item does.
    if (state != 0xFFFF && (state & (MF_GRAYED | MF_DISABLED))) return;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return;
    // Posted, not sent, so the command is handled after the current message has returned. A dialog
    // without a cancel button still gets it.
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), MAKELPARAM(cancel, BN_CLICKED));
}

LRESULT DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE attaches the record only if WM_NCCREATE has not done so.
    if (message == WM_NCCREATE || (message == WM_CREATE && !user_internal::GetWindowRecord(hwnd))) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The creator passes its share of the record.
        const auto* created = static_cast<const std::shared_ptr<DialogData>*>(cs->lpCreateParams);
        user_internal::SetWindowRecord(hwnd, std::make_unique<DialogLink>(created ? *created : nullptr));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        const std::shared_ptr<DialogData>* link = LinkedRecord(hwnd);
        const std::shared_ptr<DialogData> d = link ? *link : nullptr;  // until the end of this message
        if (d && d->proc) d->proc(hwnd, message, wParam, lParam);
        // Tells the remaining holders of the data that the window is gone.
        if (d) d->destroyed = true;
        user_internal::SetWindowRecord(hwnd, nullptr);
        ForgetSystemMenu(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    DialogData* d = GetDialog(hwnd);
    if (d && d->proc && message != WM_CREATE) {
        // The record may be gone when the procedure returns (it may destroy its dialog).
        const BOOL handled = d->proc(hwnd, message, wParam, lParam);
        // A nonzero answer is itself the message result.
        if (handled) return handled;
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace win::dialog_internal

namespace win {

using namespace dialog_internal;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* d = GetDialog(dialog);
    if (!d) return DefWindowProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        FillSys(static_cast<HDC>(wParam), r, COLOR_WINDOW);
        return 1;
    }
    case WM_GETFONT:
        return d->font;
    case DM_GETDEFID:
        return d->defId ? static_cast<LRESULT>(MAKELPARAM(d->defId, DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
        d->defId = wParam;
        HWND focus = GetFocus();
        // A focused push button directly in the dialog stays the default one; the new id shows
        // once the focus leaves it.
        UpdateDefaultButtons(dialog, focus && GetParent(focus) == dialog && IsPushButton(focus) ? focus : 0);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // With a nonzero low word wParam is the control itself; with zero it is a direction,
        // nonzero meaning backwards.
        HWND target = LOWORD(static_cast<DWORD>(lParam))
                          ? static_cast<HWND>(wParam)
                          : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        DlgSetFocus(dialog, target);
        return 0;
    }
    case WM_ACTIVATE:
        if (wParam == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsDescendant(dialog, focus)) d->focusSave = focus;
        } else if (HWND target = FocusTarget(dialog, d)) {
            DlgSetFocus(dialog, target);
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND target = FocusTarget(dialog, d)) DlgSetFocus(dialog, target);
        return 0;
    case WM_NCACTIVATE:
        d->captionActive = wParam != 0;
        return DefWindowProc(dialog, message, wParam, lParam);
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProc(dialog, message, wParam, lParam);
        if (IsWindowVisible(dialog)) user_internal::PaintNonClient(dialog, d->captionActive);
        return r;
    }
    case WM_CLOSE:
        CloseAsCancel(dialog);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off because the system uses them itself: 0xF063 still
        // counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            CloseAsCancel(dialog);
            return 0;
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

}  // namespace win
