// The BUTTON class: push buttons (the default one with a heavier border), check boxes and group
// boxes, in the 16-bit look. A click is a press and release inside, or Space on the focused button.
#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

namespace {

// Paints a button according to the low four bits of its style and turns mouse, Space and internal
// click messages into one BN_CLICKED notification to its parent. ButtonWndProc fetches the
// window's record for each message and changes it. Visible changes call Redraw, and the later
// WM_PAINT draws from the record. A press goes through SetPressed and a finished one through
// Click. Click comes last in its handlers, because the parent may destroy the button while it is
// being notified.
struct ButtonData : user_internal::WindowRecord {
    // 0 is clear and 1 is checked. Any other value paints as grey.
    UINT check = 0;
    bool pressed = false;
    // True from mouse down until release, cancel or loss of focus, while the button holds the
    // capture. The pointer may be outside meanwhile, so tracking can be true with pressed false.
    bool tracking = false;
    // Marks a Space press begun on this button, so key repeat does not start another and a stray
    // key-up does not click.
    bool spaceDown = false;
    bool focused = false;
    HFONT font = 0;
};

DWORD Type(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F; }
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool IsCheck(DWORD type) { return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX; }

ButtonData* Data(HWND hwnd) { return static_cast<ButtonData*>(user_internal::GetWindowRecord(hwnd)); }

// No background erase is asked for, since the paint code fills what it needs itself.
void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

int16_t S(int v) { return static_cast<int16_t>(v); }

void DrawLabel(HDC hdc, HWND hwnd, RECT r, UINT format, int16_t color) {
    const std::string text = WindowText(hwnd);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? color : COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), S(static_cast<int>(text.size())), &r, format);
}

void PaintPush(HDC hdc, HWND hwnd, const ButtonData& b, const RECT& rc) {
    const int16_t w = rc.right, h = rc.bottom;
    const int16_t edge = Type(hwnd) == BS_DEFPUSHBUTTON ? 2 : 1;
    FillSys(hdc, rc, COLOR_WINDOW);
    // The outline leaves the corner pixels out, which rounds the button.
    LineSys(hdc, 1, 0, S(w - 1), 0, COLOR_WINDOWFRAME);
    LineSys(hdc, 1, S(h - 1), S(w - 1), S(h - 1), COLOR_WINDOWFRAME);
    LineSys(hdc, 0, 1, 0, S(h - 1), COLOR_WINDOWFRAME);
    LineSys(hdc, S(w - 1), 1, S(w - 1), S(h - 1), COLOR_WINDOWFRAME);
    if (edge == 2) FrameSys(hdc, RECT{1, 1, S(w - 1), S(h - 1)}, COLOR_WINDOWFRAME);
    // For a 60 by 20 button the face is {1, 1, 59, 19}, or {2, 2, 58, 18} with the heavier default
    // border.
    RECT face{edge, edge, S(w - edge), S(h - edge)};
    FillSys(hdc, face, COLOR_BTNFACE);
    if (b.pressed) {
        LineSys(hdc, face.left, face.top, face.right, face.top, COLOR_BTNSHADOW);
        LineSys(hdc, face.left, face.top, face.left, face.bottom, COLOR_BTNSHADOW);
    } else {
        LineSys(hdc, face.left, face.top, S(face.right - 1), face.top, COLOR_BTNHIGHLIGHT);
        LineSys(hdc, face.left, face.top, face.left, S(face.bottom - 1), COLOR_BTNHIGHLIGHT);
        // The two shadow lines start one pixel further in each time, giving a slanted corner. With
        // face {1, 1, 59, 19} the verticals are x=58 from y=1 and x=57 from y=2.
        for (int16_t i = 1; i <= 2; ++i) {
            LineSys(hdc, S(face.right - i), S(face.top + i - 1), S(face.right - i), face.bottom, COLOR_BTNSHADOW);
            LineSys(hdc, S(face.left + i - 1), S(face.bottom - i), face.right, S(face.bottom - i), COLOR_BTNSHADOW);
        }
    }
    RECT text = face;
    // Label and focus dots move by the same pixel, so the face seems to sink as a whole.
    if (b.pressed) OffsetRect(&text, 1, 1);
    DrawLabel(hdc, hwnd, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, COLOR_BTNTEXT);
    if (b.focused) {
        RECT dots = face;
        InflateRect(&dots, -3, -3);
        if (b.pressed) OffsetRect(&dots, 1, 1);
        DrawFocusDots(hdc, dots);
    }
}

// The box shows 0 empty, 1 with a cross, and any other value ("grey", the third state) as a grey
// cross on a grey box.
void PaintCheck(HDC hdc, HWND hwnd, const ButtonData& b, const RECT& rc) {
    FillSys(hdc, rc, COLOR_WINDOW);
    // The box is at most 13 pixels and shrinks with a low control. At height 20 it is 13 wide with
    // top (20 - 13) / 2 = 3; at height 10 it is 10 wide with top 0.
    const int16_t side = std::min<int16_t>(13, rc.bottom);
    const int16_t top = S((rc.bottom - side) / 2);
    RECT box{0, top, side, S(top + side)};
    RECT inside = box;
    InflateRect(&inside, -1, -1);
    FillSys(hdc, inside, b.check > 1 ? COLOR_BTNFACE : COLOR_WINDOW);
    FrameSys(hdc, box, COLOR_WINDOWFRAME);
    if (b.pressed) FrameSys(hdc, inside, COLOR_WINDOWFRAME);
    if (b.check != 0) {
        const int16_t ink = b.check == 1 ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW;
        LineSys(hdc, S(box.left + 2), S(box.top + 2), S(box.right - 2), S(box.bottom - 2), ink);
        // A line's end point is not drawn, so this stroke starts at right - 3 and ends at left + 1
        // to cover the same columns as the first. In a 13-pixel box both run over x=2 to 10.
        LineSys(hdc, S(box.right - 3), S(box.top + 2), S(box.left + 1), S(box.bottom - 2), ink);
    }
    // Used for measuring only: the mnemonic mark takes no width on screen. DrawLabel fetches the
    // full text itself.
    const std::string shown = StripMnemonic(WindowText(hwnd));
    RECT text{S(side + 4), 0, rc.right, rc.bottom};
    DrawLabel(hdc, hwnd, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, COLOR_WINDOWTEXT);
    if (b.focused && !shown.empty()) {
        const int16_t tw = TextWidth(b.font, shown.c_str(), S(static_cast<int>(shown.size())));
        DrawFocusDots(hdc, RECT{S(text.left - 1), 0, std::min<int16_t>(rc.right, S(text.left + tw + 1)), rc.bottom});
    }
}

void PaintGroup(HDC hdc, HWND hwnd, const ButtonData& b, const RECT& rc) {
    const std::string shown = StripMnemonic(WindowText(hwnd));
    HDC measure = hdc;
    // The high word of the extent is the text height. The frame's top edge runs through the middle
    // of the caption, at y=8 for a height of 16.
    const int16_t th = S(HIWORD(GetTextExtent(measure, "M", 1)));
    FrameSys(hdc, RECT{0, S(th / 2), rc.right, rc.bottom}, COLOR_WINDOWFRAME);
    if (shown.empty()) return;
    const int16_t tw = TextWidth(b.font, shown.c_str(), S(static_cast<int>(shown.size())));
    // Clears a gap in the frame for the caption, with two pixels spare on each side. A 40-pixel
    // text gives a gap from 8 to 52 and is drawn from 10. A long caption is cut short of the right
    // edge.
    RECT text{8, 0, std::min<int16_t>(S(rc.right - 2), S(8 + tw + 4)), th};
    FillSys(hdc, text, COLOR_WINDOW);
    text.left = S(text.left + 2);
    DrawLabel(hdc, hwnd, text, DT_LEFT | DT_SINGLELINE, COLOR_WINDOWTEXT);
}

void Paint(HWND hwnd, ButtonData& b) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Selected before any painter runs, as PaintGroup measures with this DC. The old font goes
    // back before EndPaint gives the DC up.
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(b.font));
    const DWORD type = Type(hwnd);
    if (IsPush(type)) PaintPush(hdc, hwnd, b, rc);
    else if (type == BS_GROUPBOX) PaintGroup(hdc, hwnd, b, rc);
    else PaintCheck(hdc, hwnd, b, rc);
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

void SetPressed(HWND hwnd, ButtonData& b, bool pressed) {
    // Mouse moves call this repeatedly during a press; without the early return each would repaint
    // the button.
    if (b.pressed == pressed) return;
    b.pressed = pressed;
    Redraw(hwnd);
}

void Click(HWND hwnd, ButtonData& b) {
    if (Type(hwnd) == BS_AUTOCHECKBOX) {
        // Toggled before the notification, so a parent that asks for the check inside its handler
        // gets the new value. Grey also goes to 0. A plain BS_CHECKBOX is left for its owner to
        // change.
        b.check = b.check ? 0 : 1;
        Redraw(hwnd);
    }
    Notify(hwnd, BN_CLICKED);  // may destroy the button: nothing of it is used afterwards
}

POINT MousePoint(LPARAM lParam) {
    const auto v = static_cast<DWORD>(lParam);
    // The words are read as signed, because under capture the pointer can be left of or above the
    // button: 0xFFFE is x = -2, not 65534.
    return POINT{static_cast<int16_t>(LOWORD(v)), static_cast<int16_t>(HIWORD(v))};
}

// A group box lets the mouse through to the control beneath it (it lies above the controls it
// frames, being created before them).
void PassMouseBelow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT p = MousePoint(lParam);
    ClientToScreen(hwnd, &p);
    bool below = false;
    // Siblings come topmost first, so those met before the group box lie above it and are skipped.
    // The first visible, enabled one after it that contains the point gets the message, in its own
    // client coordinates.
    for (HWND sibling : user_internal::ChildrenTopFirst(GetParent(hwnd))) {
        if (sibling == hwnd) {
            below = true;
            continue;
        }
        if (!below || !(GetWindowLong(sibling, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(sibling)) continue;
        RECT r;
        GetWindowRect(sibling, &r);
        if (!PtInRect(&r, p)) continue;
        ScreenToClient(sibling, &p);
        SendMessage(sibling, message, wParam, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return;
    }
}

}  // namespace

LRESULT ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonData* b = user_internal::ControlRecord<ButtonData>(hwnd, message);
    if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
    const DWORD type = Type(hwnd);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *b);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting covers the button; a group box leaves its inside alone
    case WM_GETDLGCODE:
        if (IsPush(type)) return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return type == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
    case WM_SETFONT:
        b->font = wParam;
        if (lParam) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return b->font;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        b->focused = true;
        Redraw(hwnd);
        if (IsPush(type)) PushButtonFocusChanged(hwnd, true, wParam);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        b->spaceDown = false;
        // Losing focus abandons a press in progress without a click, whether it came from the
        // mouse or Space.
        if (b->tracking) {
            b->tracking = false;
            ReleaseCapture();
        }
        b->pressed = false;
        Redraw(hwnd);
        if (IsPush(type)) PushButtonFocusChanged(hwnd, false, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) {
            PassMouseBelow(hwnd, message, wParam, lParam);
            return 0;
        }
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs other windows' handlers, which may destroy this button, so it is looked up
        // again before the record is touched.
        if (!IsWindow(hwnd) || !Data(hwnd)) return 0;
        SetCapture(hwnd);
        b->tracking = true;
        SetPressed(hwnd, *b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (type == BS_GROUPBOX) PassMouseBelow(hwnd, message, wParam, lParam);
        if (b->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Dragging out lifts the button and dragging back in presses it again.
            SetPressed(hwnd, *b, PtInRect(&rc, MousePoint(lParam)) != 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (type == BS_GROUPBOX) PassMouseBelow(hwnd, message, wParam, lParam);
        if (!b->tracking) return 0;
        b->tracking = false;
        ReleaseCapture();
        // Holds the result of the last move and must be read before SetPressed clears it.
        const bool inside = b->pressed;
        SetPressed(hwnd, *b, false);
        if (inside) Click(hwnd, *b);
        return 0;
    }
    case WM_CANCELMODE:
        if (b->tracking) {
            b->tracking = false;
            ReleaseCapture();
            SetPressed(hwnd, *b, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Repeated key-downs while Space is held fall through to DefWindowProc.
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !b->spaceDown) {
            b->spaceDown = true;
            SetPressed(hwnd, *b, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            SetPressed(hwnd, *b, false);
            Click(hwnd, *b);
            return 0;
        }
        break;
    case BM_CLICK_INTERNAL:
        if (type != BS_GROUPBOX && IsWindowEnabled(hwnd)) Click(hwnd, *b);
        return 0;
    case BM_GETCHECK:
        return IsCheck(type) ? b->check : 0;
    case BM_SETCHECK:
        // Setting the check from code sends no BN_CLICKED.
        if (IsCheck(type) && b->check != wParam) {
            b->check = wParam;
            Redraw(hwnd);
        }
        return 0;
    case BM_GETSTATE:
        // Check in the low two bits, pressed 4, focused 8: a checked, pressed, focused box gives 1
        // + 4 + 8 = 13.
        return static_cast<LRESULT>((b->check & 3) | (b->pressed ? 4 : 0) | (b->focused ? 8 : 0));
    case BM_SETSTATE:
        SetPressed(hwnd, *b, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Replaces just the kind bits and keeps the rest of the style, such as WS_VISIBLE.
        SetWindowLong(hwnd, GWL_STYLE, (GetWindowLong(hwnd, GWL_STYLE) & ~0x0FL) | (wParam & 0x0F));
        if (lParam) Redraw(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win::dialog_internal
