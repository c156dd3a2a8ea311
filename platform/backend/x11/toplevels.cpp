// Configure mode: each visible top-level window of the platform (the configure dialog, the
// boxes it opens) becomes an undecorated X window at the same place, owned ones transient for
// their owner; the platform draws frame and caption itself.
#include "platform/backend/x11/internal.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/backend/icon_argb.h"
#include "platform/backend/x11/keymap.h"

namespace win::backend::x11 {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

unsigned Width(const RECT& r) { return static_cast<unsigned>(std::max(r.right - r.left, 1)); }
unsigned Height(const RECT& r) { return static_cast<unsigned>(std::max(r.bottom - r.top, 1)); }

// Sets a property that holds one atom (the window's type, its state).
void SetAtomProperty(Display* display, Window w, const char* property, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, w, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

}  // namespace

X11Backend::TopLevel* X11Backend::FindTopLevel(Window xwindow, HWND* hwnd) {
    for (auto& [h, t] : topLevels_) {
        if (t.xwindow == xwindow) {
            if (hwnd) *hwnd = h;
            return &t;
        }
    }
    return nullptr;
}

void X11Backend::SetTitle(Window xwindow, const std::string& title) {
    // WM_NAME is Latin-1, which Windows-1252 matches outside 0x80-0x9F; _NET_WM_NAME is UTF-8.
    XStoreName(display_, xwindow, title.c_str());
    std::string utf8 = Utf8FromWindows1252(title);
    XChangeProperty(display_, xwindow, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

// The module's icon for the desktop's task list and switcher: width, height, then ARGB pixels,
// each in a long as format-32 properties are passed.
void X11Backend::SetIcon(Window xwindow) {
    const port::IconTemplate* icon = iconId_ ? port::FindIcon(iconId_) : nullptr;
    if (!icon) return;
    const std::vector<uint32_t> argb = IconArgb(*icon);
    std::vector<unsigned long> data{kIconSide, kIconSide};
    data.insert(data.end(), argb.begin(), argb.end());
    XChangeProperty(display_, xwindow, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

Window X11Backend::CreateTopLevel(const TopLevelInfo& info) {
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // our pixels are sent right after mapping
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ExposureMask | FocusChangeMask | StructureNotifyMask;
    // A menu opens where the platform puts it, over its dialog, and leaves the focus there: the
    // window manager never sees it.
    attrs.override_redirect = info.popup ? True : False;
    Window w = XCreateWindow(display_, root_, info.rect.left, info.rect.top, Width(info.rect), Height(info.rect), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask | CWOverrideRedirect,
                             &attrs);
    if (pointerHidden_) XDefineCursor(display_, w, invisible_);
    if (info.popup) {
        SetAtomProperty(display_, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        XMapRaised(display_, w);
        return w;
    }
    SetTitle(w, info.title);
    SetIcon(w);

    // Where the platform put it, at its size: the window manager is asked to keep both.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize;
    size->x = info.rect.left, size->y = info.rect.top;
    size->min_width = size->max_width = static_cast<int>(Width(info.rect));
    size->min_height = size->max_height = static_cast<int>(Height(info.rect));
    XSetWMNormalHints(display_, w, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(display_, w, hints);
    XFree(hints);
    XClassHint* cls = XAllocClassHint();
    char name[] = "korvane-bitmap6";
    cls->res_name = cls->res_class = name;
    XSetClassHint(display_, w, cls);
    XFree(cls);
    XSetWMProtocols(display_, w, &wmDelete_, 1);

    // No decorations of the window manager's own: the platform draws caption and frame.
    long motif[5] = {2 /* decorations field set */, 0, 0, 0, 0};
    Atom motifAtom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display_, w, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    SetAtomProperty(display_, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    if (auto owner = topLevels_.find(info.owner); owner != topLevels_.end()) {
        XSetTransientForHint(display_, w, owner->second.xwindow);
        if (info.modal) SetAtomProperty(display_, w, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
    }
    XMapRaised(display_, w);
    return w;
}

void X11Backend::TopLevelChanged(HWND hwnd, const TopLevelInfo& info) {
    if (window_ || framework_) return;  // saver mode: everything is on the one window
    auto it = topLevels_.find(hwnd);
    if (it == topLevels_.end()) {
        TopLevel t;
        t.rect = info.rect;
        t.title = info.title;
        t.xwindow = CreateTopLevel(info);
        topLevels_[hwnd] = t;
        XFlush(display_);
        return;
    }
    TopLevel& t = it->second;
    if (!SameRect(t.rect, info.rect)) {
        t.rect = info.rect;
        XMoveResizeWindow(display_, t.xwindow, info.rect.left, info.rect.top, Width(info.rect), Height(info.rect));
    }
    if (t.title != info.title) {
        t.title = info.title;
        SetTitle(t.xwindow, t.title);
    }
    XFlush(display_);
}

void X11Backend::TopLevelGone(HWND hwnd) {
    auto it = topLevels_.find(hwnd);
    if (it == topLevels_.end()) return;
    XDestroyWindow(display_, it->second.xwindow);
    topLevels_.erase(it);
    XFlush(display_);
}

POINT X11Backend::ToScreen(Window xwindow, int x, int y, int rootX, int rootY) {
    if (const TopLevel* t = FindTopLevel(xwindow)) return Clipped(t->rect.left + x, t->rect.top + y);
    return Clipped(rootX, rootY);
}

// The window manager placed or moved one of our windows: the platform moves it to match, so
// that screen coordinates stay the root window's.
void X11Backend::Moved(Window xwindow) {
    HWND hwnd = 0;
    TopLevel* t = FindTopLevel(xwindow, &hwnd);
    if (!t) return;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(display_, xwindow, root_, 0, 0, &x, &y, &child)) return;
    if (x == t->rect.left && y == t->rect.top) return;
    int16_t w = static_cast<int16_t>(t->rect.right - t->rect.left), h = static_cast<int16_t>(t->rect.bottom - t->rect.top);
    t->rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                   static_cast<int16_t>(y + h)};
    Event ev;
    ev.type = EventType::WindowMoved;
    ev.window = hwnd;
    ev.rect = t->rect;
    Push(ev);
}

bool X11Backend::FocusIsOurs() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_ || FindTopLevel(focus) != nullptr;
}

}  // namespace win::backend::x11
