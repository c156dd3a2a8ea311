// Window attributes: styles, extra bytes, instance, identifier, text, enabled state.
#include <algorithm>
#include <cstring>

#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace {

// Reads a V at any byte offset, hence memcpy rather than an aligned access. With 6 extra bytes a
// 4-byte value fits at offset 2 (2 + 4 = 6) but not at 3. Negative offsets are refused before the
// cast would make them huge.
template <class V>
bool ExtraAt(const Window* w, int16_t index, V& out) {
    if (index < 0 || static_cast<size_t>(index) + sizeof(V) > w->extra.size()) return false;
    std::memcpy(&out, w->extra.data() + index, sizeof(V));
    return true;
}

}  // namespace

BOOL IsWindowVisible(HWND hwnd) { return wm::TreeVisible(Find(hwnd)) ? TRUE : FALSE; }

// Looks at the window's own bit alone; a disabled parent does not make its child report disabled.
BOOL IsWindowEnabled(HWND hwnd) {
    const Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// The result is the state before the call: TRUE if the window was disabled.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Enabling an enabled window or disabling a disabled one stops here, so WM_ENABLE marks real
    // changes.
    if ((enable != 0) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // The focus may sit in a descendant, which can no longer be reached through a disabled
        // ancestor; IsAncestor covers the window itself too.
        if (wm::IsAncestor(hwnd, GetFocus())) SetFocus(0);
    }
    wm::PointerSceneChanged();  // the window under the pointer may take the mouse now, or no longer
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // Owned windows are modal exactly while their owner is disabled.
    for (HWND top : wm::TopLevels()) {
        const Window* o = Find(top);
        // Comes after the style bit has changed, since NotifyTopLevel works out `modal` from the
        // owner's current state.
        if (o && o->owner == hwnd) wm::NotifyTopLevel(top);
    }
    return wasDisabled;
}

LONG GetWindowLong(HWND hwnd, int16_t index) {
    const Window* w = Find(hwnd);
    if (!w) return 0;
    // The style indices are matched first because ExtraAt would refuse them as negative offsets.
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    LONG v = 0;
    return ExtraAt(w, index, v) ? v : 0;
}

LONG SetWindowLong(HWND hwnd, int16_t index, LONG value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // Read before anything is written, since the previous value is the result.
    const LONG old = GetWindowLong(hwnd, index);
    if (index == GWL_STYLE) {
        // Visibility changes only through ShowWindow, which keeps the screen right.
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        // Clipping styles such as WS_CLIPSIBLINGS shape the visible area, so clip regions kept
        // from before are out of date.
        wm::ScreenArrangementChanged();
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
        wm::ScreenArrangementChanged();
    } else if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof(LONG));
    } else {
        return 0;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int16_t index) {
    const Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWW_HINSTANCE: return w->instance;
        // For a top-level window this gives the owner, as GetParent does.
        case GWW_HWNDPARENT: return GetParent(hwnd);
        case GWW_ID: return w->id;
        default: break;
    }
    WORD v = 0;
    return ExtraAt(w, index, v) ? v : 0;
}

void SetWindowText(HWND hwnd, const char* text) {
    // The text goes through the window procedure, which receives an empty string in place of null.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int16_t GetWindowText(HWND hwnd, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Terminated beforehand, so a procedure that ignores WM_GETTEXT still leaves a valid empty
    // string.
    buffer[0] = '\0';
    const LRESULT n = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    // Keeps the count within the buffer less its terminator: with size 10, a reply of 50 becomes 9
    // and a negative one 0.
    return static_cast<int16_t>(std::clamp<LRESULT>(n, 0, size - 1));
}

int16_t GetWindowTextLength(HWND hwnd) {
    return static_cast<int16_t>(std::max<LRESULT>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0));
}

}  // namespace win
