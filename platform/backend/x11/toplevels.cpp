#include "platform/backend/x11/toplevels.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <utility>

#include "platform/gdi/icon_argb.h"
#include "platform/keys/keymap.h"

namespace win::backend::x11 {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// At least 1, because X refuses a window with a zero side: left 10 and right 10 give 1.
unsigned Width(const RECT& r) { return static_cast<unsigned>(std::max(r.right - r.left, 1)); }
unsigned Height(const RECT& r) { return static_cast<unsigned>(std::max(r.bottom - r.top, 1)); }

// Sets a property that holds one atom (the window's type, its state).
void SetAtomProperty(Display* display, Window w, const char* property, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    // Format 32 data is handed to Xlib as longs, which is what an Atom is, so its address can be
    // passed directly.
    XChangeProperty(display, w, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

}  // namespace

TopLevelSession::TopLevelSession(Connection& connection, std::string name, std::vector<uint32_t> icon)
    : Session(connection), name_(std::move(name)), icon_(std::move(icon)) {
    wmDelete_ = XInternAtom(c_.display(), "WM_DELETE_WINDOW", False);
}

TopLevelSession::~TopLevelSession() {
    // A put still under way names one of these windows; destroying it first would turn that put
    // into an X error.
    c_.image().WaitForPuts();
    for (auto& [hwnd, t] : topLevels_) XDestroyWindow(c_.display(), t.xwindow);
}

// X events name the X window, but the map is keyed by HWND, hence the linear search. For a window
// that is not in the map the result is null and `hwnd` is left untouched.
const TopLevelSession::TopLevel* TopLevelSession::Find(Window xwindow, HWND* hwnd) const {
    for (const auto& [h, t] : topLevels_) {
        if (t.xwindow == xwindow) {
            if (hwnd) *hwnd = h;
            return &t;
        }
    }
    return nullptr;
}

TopLevelSession::TopLevel* TopLevelSession::Find(Window xwindow, HWND* hwnd) {
    // The cast takes back only the const that as_const added for the shared search.
    return const_cast<TopLevel*>(std::as_const(*this).Find(xwindow, hwnd));
}

void TopLevelSession::SetTitle(Window xwindow, const std::string& title) {
    // WM_NAME is Latin-1, which Windows-1252 matches outside 0x80-0x9F; _NET_WM_NAME is UTF-8.
    Display* d = c_.display();
    XStoreName(d, xwindow, title.c_str());
    std::string utf8 = Utf8FromWindows1252(title);
    XChangeProperty(d, xwindow, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

// The program's icon for the desktop's task list and switcher: width, height, then ARGB pixels,
// each in a long as format-32 properties are passed.
void TopLevelSession::SetIcon(Window xwindow) {
    // The property announces its own width and height, so an icon with any other number of pixels,
    // or none, is left out.
    if (icon_.size() != static_cast<size_t>(kIconSide) * kIconSide) return;
    std::vector<unsigned long> data{kIconSide, kIconSide};
    data.insert(data.end(), icon_.begin(), icon_.end());
    XChangeProperty(c_.display(), xwindow, XInternAtom(c_.display(), "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

Window TopLevelSession::Create(const TopLevelInfo& info) {
    Display* d = c_.display();
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // our pixels are sent right after mapping
    // Selected at creation, so that the first map, configure and expose events cannot slip by
    // before the mask is set.
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ExposureMask | FocusChangeMask | StructureNotifyMask;
    // A menu opens where the platform puts it, over its dialog, and leaves the focus there: the
    // window manager never sees it.
    attrs.override_redirect = info.popup ? True : False;
    Window w = XCreateWindow(d, c_.root(), info.rect.left, info.rect.top, Width(info.rect), Height(info.rect), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask | CWOverrideRedirect,
                             &attrs);
    // A window without a cursor shows its parent's, so a pointer hidden earlier would reappear
    // over the new window.
    if (c_.PointerHidden()) XDefineCursor(d, w, c_.Invisible());
    if (info.popup) {
        SetAtomProperty(d, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        XMapRaised(d, w);
        return w;
    }
    SetTitle(w, info.title);
    SetIcon(w);

    // Where the platform put it, at its size: the window manager is asked to keep both.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize;
    size->x = info.rect.left, size->y = info.rect.top;
    // Equal minimum and maximum fix the size: a rectangle from 100 to 420 gives 320 for both.
    size->min_width = size->max_width = static_cast<int>(Width(info.rect));
    size->min_height = size->max_height = static_cast<int>(Height(info.rect));
    XSetWMNormalHints(d, w, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(d, w, hints);
    XFree(hints);
    XClassHint* cls = XAllocClassHint();
    // XSetClassHint copies the strings to the server, so they may point into name_, and XFree
    // releases only the structure.
    cls->res_name = cls->res_class = name_.data();
    XSetClassHint(d, w, cls);
    XFree(cls);
    // With this protocol announced, a close request arrives as a client message instead of the
    // window manager cutting the connection.
    XSetWMProtocols(d, w, &wmDelete_, 1);

    // No decorations of the window manager's own: the platform draws caption and frame.
    long motif[5] = {2 /* decorations field set */, 0, 0, 0, 0};
    Atom motifAtom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, w, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    SetAtomProperty(d, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    // An owner without an X window here leaves the dialog neither transient nor modal. Both
    // properties precede the mapping, since a window manager reads them when it takes the window
    // on.
    if (auto owner = topLevels_.find(info.owner); owner != topLevels_.end()) {
        XSetTransientForHint(d, w, owner->second.xwindow);
        if (info.modal) SetAtomProperty(d, w, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
    }
    XMapRaised(d, w);
    return w;
}

void TopLevelSession::TopLevelChanged(HWND hwnd, const TopLevelInfo& info) {
    Display* d = c_.display();
    auto it = topLevels_.find(hwnd);
    if (it == topLevels_.end()) {
        TopLevel t;
        t.rect = info.rect;
        t.title = info.title;
        t.owner = info.owner;
        t.popup = info.popup;
        t.xwindow = Create(info);
        topLevels_[hwnd] = t;
        // The screen is put through another connection: the window must exist before it is.
        XSync(d, False);
        return;
    }
    TopLevel& t = it->second;
    // Configured stores the window manager's placement here too, so when the platform reports that
    // same rectangle back, no new move request goes out.
    if (!SameRect(t.rect, info.rect)) {
        t.rect = info.rect;
        XMoveResizeWindow(d, t.xwindow, info.rect.left, info.rect.top, Width(info.rect), Height(info.rect));
    }
    if (t.title != info.title) {
        t.title = info.title;
        SetTitle(t.xwindow, t.title);
    }
    // The new size must be in force before pixels come through the other connection, or those
    // beyond the old edge would be clipped away.
    XSync(d, False);
}

void TopLevelSession::TopLevelGone(HWND hwnd) {
    auto it = topLevels_.find(hwnd);
    if (it == topLevels_.end()) return;
    c_.image().WaitForPuts();
    XDestroyWindow(c_.display(), it->second.xwindow);
    // Read before the erase invalidates the iterator. A menu yields 0 because it never took the
    // focus.
    const HWND owner = it->second.popup ? 0 : it->second.owner;
    topLevels_.erase(it);
    // A closed dialog gives the keyboard back to the dialog below it, as a window manager would.
    if (auto below = topLevels_.find(owner); owner && below != topLevels_.end() && below->second.mapped)
        Focus(below->second);
    XFlush(c_.display());
}

bool TopLevelSession::WindowManagerRuns() {
    Display* d = c_.display();
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // The window a window's property names, 0 for none (or for a window that does not exist).
    auto named = [&](Window w) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = 0;
        // Xlib returns format 32 items as longs, whatever their size on this machine, so the value
        // is read as one.
        if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1 && data)
            found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return found;
    };
    const Window wm = named(c_.root());
    // The named window must name itself too; a property left on the root by a window manager that
    // has ended fails this second step.
    return wm != 0 && named(wm) == wm;
}

void TopLevelSession::Focus(TopLevel& t) {
    // A running window manager decides the focus itself.
    if (t.popup || WindowManagerRuns()) return;
    XSetInputFocus(c_.display(), t.xwindow, RevertToParent, CurrentTime);
}

void TopLevelSession::Mapped(Window xwindow) {
    TopLevel* t = Find(xwindow);
    // Focus is set here rather than at creation because X rejects it for a window that is not
    // viewable; a repeated notice does not take it again.
    if (!t || t->mapped) return;
    t->mapped = true;
    Focus(*t);
    XFlush(c_.display());
}

void TopLevelSession::Present(const RECT* rects, size_t count) {
    if (topLevels_.empty()) return;
    for (size_t i = 0; i < count; ++i) {
        for (auto& [hwnd, t] : topLevels_) {
            // Intersects in screen coordinates. A change from x 0 to 200 and a window from 150 to
            // 400 give 150 to 200, which Put sends to 0 to 50 in the window.
            RECT r{std::max(rects[i].left, t.rect.left), std::max(rects[i].top, t.rect.top),
                   std::min(rects[i].right, t.rect.right), std::min(rects[i].bottom, t.rect.bottom)};
            if (r.left < r.right && r.top < r.bottom) c_.image().Put(t.xwindow, r, t.rect.left, t.rect.top);
        }
    }
    c_.Presented();
}

void TopLevelSession::CursorChanged() {
    for (auto& [hwnd, t] : topLevels_) c_.ApplyCursor(t.xwindow);
}

void TopLevelSession::Exposed(const XExposeEvent& e) {
    const TopLevel* t = Find(e.window);
    if (!t) return;
    // Expose coordinates count from the window's corner, the image's from the screen's: x 10 in a
    // window at 150 is column 160.
    RECT r{static_cast<int16_t>(t->rect.left + e.x), static_cast<int16_t>(t->rect.top + e.y),
           static_cast<int16_t>(t->rect.left + e.x + e.width), static_cast<int16_t>(t->rect.top + e.y + e.height)};
    c_.image().Put(e.window, r, t->rect.left, t->rect.top);
}

void TopLevelSession::WindowManagerAsked(const XClientMessageEvent& e) {
    HWND hwnd = 0;
    if (static_cast<Atom>(e.data.l[0]) != wmDelete_ || !Find(e.window, &hwnd)) return;
    // Nothing is destroyed here; the X window stays until TopLevelGone is called for it.
    Event ev;
    ev.type = EventType::CloseWindow;
    ev.window = hwnd;
    c_.Push(ev);
}

POINT TopLevelSession::ToScreen(Window xwindow, int x, int y, int rootX, int rootY) {
    // Reckoned from the stored rectangle, so the point agrees with where the platform believes the
    // window is, even while a move is on its way.
    if (const TopLevel* t = Find(xwindow)) return c_.Clipped(t->rect.left + x, t->rect.top + y);
    return c_.Clipped(rootX, rootY);
}

// The window manager placed or moved one of our windows: the platform moves it to match, so
// that screen coordinates stay the root window's.
void TopLevelSession::Configured(const XConfigureEvent& e) {
    HWND hwnd = 0;
    TopLevel* t = Find(e.window, &hwnd);
    if (!t) return;
    int x = 0, y = 0;
    Window child;
    // The event's own position is relative to the parent, which may be a window manager's frame,
    // so the server is asked for the place on the root.
    if (!XTranslateCoordinates(c_.display(), e.window, c_.root(), 0, 0, &x, &y, &child)) return;
    if (x == t->rect.left && y == t->rect.top) return;
    // Only the place is taken over, the size stays: (100, 50, 420, 290) moved to (130, 70) becomes
    // (130, 70, 450, 310).
    int16_t w = static_cast<int16_t>(t->rect.right - t->rect.left), h = static_cast<int16_t>(t->rect.bottom - t->rect.top);
    t->rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                   static_cast<int16_t>(y + h)};
    Event ev;
    ev.type = EventType::WindowMoved;
    ev.window = hwnd;
    ev.rect = t->rect;
    c_.Push(ev);
}

}  // namespace win::backend::x11
