// The system menu as the user sees it: a popup below the system-menu box, opened by a click on
// the box or by Alt+Space, with its own loop until an item is chosen or the menu is left. Items
// show the states that EnableMenuItem gave them; a greyed item cannot be chosen.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gdi.h"
#include "platform/kernel/port.h"
#include "platform/state.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::dialog_internal {

namespace {

struct Entry {
    WPARAM command;
    const char* text;         // Windows-1252; '&' marks the mnemonic
    const char* accelerator;  // shown at the right, or empty
};

// A dialog's frame cannot be sized, minimised or maximised, and is moved by dragging its caption,
// so its menu holds Move (always greyed) and Close.
const Entry kEntries[] = {
    {SC_MOVE, "&Verschieben", ""},
    {SC_CLOSE, "S&chlie\xDF" "en", "Alt+F4"},
};
constexpr int kCount = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);

// An item's text in the language of the run.
const char* Label(const Entry& e) { return port::Translated(e.text); }

struct Tracking {
    HWND owner = 0;
    HWND menu = 0;
    UINT states[kCount] = {};
    int selected = -1;  // -1: none highlighted
    int16_t rowHeight = 0;
    int16_t margin = 0;  // between the frame and the texts, left and right
};
// The menu being tracked, on the stack of its loop.
struct MenuTracking {
    Tracking* now = nullptr;
};
Tracking*& Tracked() { return platform_state::Get<MenuTracking>().now; }

bool Greyed(const Tracking& t, int i) { return (t.states[i] & (MF_GRAYED | MF_DISABLED)) != 0; }

UINT StateOf(HWND owner, WPARAM command) {
    if (command == SC_MOVE) return MF_GRAYED;
    return SystemMenuItemState(owner, command);
}

// The item under a point in the menu's client coordinates, or -1.
int ItemAt(const Tracking& t, int16_t x, int16_t y) {
    RECT client;
    GetClientRect(t.menu, &client);
    if (x < client.left + 1 || x >= client.right - 1 || y < 1 || t.rowHeight <= 0) return -1;
    const int i = (y - 1) / t.rowHeight;
    return i < kCount ? i : -1;
}

void Select(Tracking& t, int i) {
    if (t.selected == i) return;
    t.selected = i;
    InvalidateRect(t.menu, nullptr, TRUE);
}

void Paint(HWND hwnd, const Tracking& t) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillSys(hdc, client, COLOR_MENU);
    FrameSys(hdc, client, COLOR_WINDOWFRAME);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    for (int i = 0; i < kCount; ++i) {
        RECT row{1, static_cast<int16_t>(1 + i * t.rowHeight), static_cast<int16_t>(client.right - 1),
                 static_cast<int16_t>(1 + (i + 1) * t.rowHeight)};
        const bool lit = i == t.selected;
        if (lit) FillSys(hdc, row, COLOR_HIGHLIGHT);
        SetTextColor(hdc, GetSysColor(Greyed(t, i) ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        RECT area = row;
        area.left = static_cast<int16_t>(area.left + t.margin);
        area.right = static_cast<int16_t>(area.right - t.margin);
        DrawText(hdc, Label(kEntries[i]), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawText(hdc, kEntries[i].accelerator, -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

// Opens the menu window below the owner's system-menu box, sized to its texts.
HWND OpenMenu(Tracking& t) {
    HDC screen = GetDC(0);
    HGDIOBJ oldFont = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    int16_t width = 0, height = 0;
    for (const Entry& e : kEntries) {
        const DWORD label = GetTextExtent(screen, Label(e), static_cast<int16_t>(std::strlen(Label(e))));
        const DWORD accel = GetTextExtent(screen, e.accelerator, static_cast<int16_t>(std::strlen(e.accelerator)));
        width = std::max<int16_t>(width, static_cast<int16_t>(LOWORD(label) + LOWORD(accel)));
        height = std::max<int16_t>(height, static_cast<int16_t>(HIWORD(label)));
    }
    SelectObject(screen, oldFont);
    ReleaseDC(0, screen);
    t.rowHeight = static_cast<int16_t>(height + 6);
    t.margin = static_cast<int16_t>(t.rowHeight / 2 + 4);
    width = static_cast<int16_t>(width + 3 * t.margin + 2);

    RECT owner;
    GetWindowRect(t.owner, &owner);
    const RECT insets = user_internal::NonClientInsets(static_cast<DWORD>(GetWindowLong(t.owner, GWL_STYLE)),
                                                       static_cast<DWORD>(GetWindowLong(t.owner, GWL_EXSTYLE)));
    const int16_t x = static_cast<int16_t>(owner.left + insets.left);
    const int16_t y = static_cast<int16_t>(owner.top + insets.top);
    HWND menu = CreateWindow(kMenuClass, "", WS_POPUP, x, y, width, static_cast<int16_t>(kCount * t.rowHeight + 2),
                             t.owner, 0, 0, nullptr);
    if (menu) ShowWindow(menu, SW_SHOWNA);
    return menu;
}

// The loop of an open menu; the command chosen, or 0. A key that chooses or leaves closes the
// menu at once, but the loop lasts until that key is released, so that the character it types
// cannot reach the window under the menu.
WPARAM Run(Tracking& t) {
    bool closing = false;
    WPARAM chosen = 0;
    WPARAM closingKey = 0;
    WPARAM keyDown = 0;  // the key held now, whose characters may still come
    auto closeOnRelease = [&](WPARAM command, WPARAM vk) {
        closing = true;
        chosen = command;
        closingKey = vk;
        ShowWindow(t.menu, SW_HIDE);
    };
    for (;;) {
        // The menu goes with its window: when that is gone, ended (a dialog) or no longer active.
        const DialogData* d = GetDialog(t.owner);
        if (!IsWindow(t.owner) || !IsWindow(t.menu) || GetActiveWindow() != t.owner || (d && d->ended))
            return closing ? chosen : 0;
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            return 0;
        }
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Translated so that what the key types arrives here as WM_CHAR, not in the focus.
                TranslateMessage(&msg);
                if (closing) return chosen;  // another key before the release
                keyDown = msg.wParam;
                if (msg.wParam == VK_ESCAPE || msg.wParam == VK_MENU) {
                    closeOnRelease(0, msg.wParam);
                } else if (msg.wParam == VK_UP || msg.wParam == VK_DOWN) {
                    const int step = msg.wParam == VK_UP ? kCount - 1 : 1;
                    Select(t, t.selected < 0 ? (step == 1 ? 0 : kCount - 1) : (t.selected + step) % kCount);
                } else if (msg.wParam == VK_RETURN && t.selected >= 0 && !Greyed(t, t.selected)) {
                    closeOnRelease(kEntries[t.selected].command, msg.wParam);
                }
                continue;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                if (closing && msg.wParam == closingKey) return chosen;
                if (msg.wParam == keyDown) keyDown = 0;
                continue;
            case WM_CHAR:
            case WM_SYSCHAR: {
                if (closing) continue;
                const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(msg.wParam)));
                for (int i = 0; i < kCount; ++i) {
                    const char* amp = std::strchr(Label(kEntries[i]), '&');
                    if (!amp || std::toupper(static_cast<unsigned char>(amp[1])) != c) continue;
                    Select(t, i);
                    if (Greyed(t, i)) break;
                    if (!keyDown) return kEntries[i].command;  // typed without a key of its own
                    closeOnRelease(kEntries[i].command, keyDown);
                    break;
                }
                continue;
            }
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
                if (!closing && msg.hwnd == t.menu) {
                    const int i = ItemAt(t, static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam)));
                    Select(t, i);
                    if (msg.message == WM_LBUTTONUP && i >= 0 && !Greyed(t, i)) return kEntries[i].command;
                }
                continue;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
                // A press outside the menu leaves it; the press itself goes nowhere else.
                if (closing || msg.hwnd != t.menu) return closing ? chosen : 0;
                continue;
            default:
                DispatchMessage(&msg);
        }
    }
}

}  // namespace

LRESULT MenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && Tracked() && Tracked()->menu == hwnd) {
        Paint(hwnd, *Tracked());
        return 0;
    }
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void TrackSystemMenu(HWND owner, bool byKeyboard) {
    if (Tracked() || !IsWindow(owner)) return;  // one menu at a time
    Tracking t;
    t.owner = owner;
    for (int i = 0; i < kCount; ++i) t.states[i] = StateOf(owner, kEntries[i].command);
    t.selected = byKeyboard ? 0 : -1;
    Tracked() = &t;
    t.menu = OpenMenu(t);
    const WPARAM command = t.menu ? Run(t) : 0;
    Tracked() = nullptr;
    if (IsWindow(t.menu)) DestroyWindow(t.menu);
    if (command && IsWindow(owner)) SendMessage(owner, WM_SYSCOMMAND, command, 0);
}

}  // namespace win::dialog_internal
