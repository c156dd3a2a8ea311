// The default handling of window messages.
#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"
#include "platform/user/wipe.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace {

// Answers the messages that a window procedure leaves alone. DefWindowProc looks the window up
// once, hands text, cursor and background work to the helpers above it, and leaves frame painting
// and hit testing to user_internal. Closing runs as a chain: Alt+F4 posts WM_SYSCOMMAND with
// SC_CLOSE, which sends WM_CLOSE, which destroys the window, so a window procedure can step in at
// each stage. An unknown window or message gives 0.
constexpr LPARAM kAltBit = LPARAM{1} << 29;

LRESULT SetCursorFor(Window* w, WPARAM wParam, LPARAM lParam) {
    // The parent may decide for its children.
    if (wm::IsChildWindow(w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // The hit code is the low word read as signed, so that negative codes keep their sign: 0xFFFF
    // becomes -1.
    const int16_t hit = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    if (hit == user_internal::HTCLIENT) {
        // FALSE without touching the cursor: a class with no cursor leaves the choice to its own
        // window procedure.
        if (!w->cls->wc.hCursor) return FALSE;
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
    }
    if (hit != user_internal::HTNOWHERE) SetCursor(wm::kArrowCursor);
    return FALSE;
}

LRESULT EraseBackground(Window* w, HDC hdc) {
    const HBRUSH brush = w->cls->wc.hbrBackground;  // a brush, or a system colour + 1
    // 0 tells the sender that the background has not been erased.
    if (!brush || !hdc) return 0;
    RECT client;
    GetClientRect(w->hwnd, &client);
    FillRect(hdc, &client, brush);
    return 1;
}

LRESULT SetText(Window* w, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    user_wipe::Wipe(w->text);  // the old text may have been a password
    w->text = text ? text : "";
    const HWND hwnd = w->hwnd;
    if (!wm::IsChildWindow(w)) {
        // WS_CAPTION is made of two style bits, so both must be compared; a plain non-zero test
        // would also accept a window that has just a border.
        if ((w->style & WS_CAPTION) == WS_CAPTION && wm::TreeVisible(w)) {
            user_internal::PaintNonClient(hwnd, w->frameActive);
        }
        // Runs for every top-level window, even one that is hidden or has no caption to repaint.
        wm::NotifyTopLevel(hwnd);
    }
    return TRUE;
}

bool HasSystemMenu(const Window* w) {
    return !(w->style & WS_CHILD) && (w->style & WS_SYSMENU) && (w->style & WS_CAPTION) == WS_CAPTION;
}

LRESULT GetText(const Window* w, WPARAM size, LPARAM lParam) {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || size == 0) return 0;
    // The size counts the terminator: "Hello" with size 4 copies "Hel" and returns 3. Size 0 has
    // to be refused before this, or size - 1 would wrap round.
    const size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system, so they are masked off
            // before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
                case SC_MOUSEMENU:
                case SC_KEYMENU:
                    // Alt+Space or a click on the box: the system menu, when the window shows one.
                    if (HasSystemMenu(w) && ((wParam & 0xFFF0) == SC_MOUSEMENU || lParam == ' '))
                        dialog_internal::TrackSystemMenu(hwnd, (wParam & 0xFFF0) == SC_KEYMENU);
                    break;
                default: break;
            }
            return 0;
        case WM_SYSCHAR:
            // The space goes on as lParam, which the SC_KEYMENU case checks. It is sent to the
            // top-level window because a child has no system menu of its own.
            if (wParam == ' ') SendMessage(wm::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return 0;
        case WM_NCACTIVATE:
            // Stored even while the window is hidden, so that a later WM_NCPAINT draws the caption
            // in the right state.
            w->frameActive = wParam != 0;
            if (wm::TreeVisible(w)) user_internal::PaintNonClient(hwnd, w->frameActive);
            return TRUE;
        case WM_NCPAINT: user_internal::PaintNonClient(hwnd, w->frameActive); return 0;
        case WM_ERASEBKGND: return EraseBackground(w, static_cast<HDC>(wParam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint validates the update region; without this empty pair WM_PAINT would keep
            // coming back.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: return SetText(w, lParam);
        case WM_GETTEXT: return GetText(w, wParam, lParam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_SETCURSOR: return SetCursorFor(w, wParam, lParam);
        case WM_NCHITTEST: {
            const DWORD p = static_cast<DWORD>(lParam);
            return user_internal::NonClientHitTest(
                hwnd, POINT{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))});
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kAltBit)) {
                // Posted, not sent, so the key message is finished before the window can be
                // destroyed.
                PostMessage(wm::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_NCLBUTTONDOWN:
            if (static_cast<int16_t>(wParam) == user_internal::HTCAPTION) wm::BeginCaptionDrag(hwnd);
            if (static_cast<int16_t>(wParam) == user_internal::HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
            return 0;
        default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace win
