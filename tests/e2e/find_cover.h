// How the X tests find the cover: the topmost mapped override-redirect window of the root's size.
// Where Composite's overlay window is mapped the cover lives in it (the server keeps it above
// every child of the root, and leaves it out of the root's list of children; it is still the
// root's child under any point), else among the root's children.
#pragma once

#include <X11/Xlib.h>

// The mapped overlay window, 0 when there is none.
inline Window MappedOverlay(Display* d) {
    const Window root = DefaultRootWindow(d);
    Window child = 0, r = 0, parent = 0, *children = nullptr;
    int x = 0, y = 0;
    unsigned n = 0;
    if (!XTranslateCoordinates(d, root, root, 0, 0, &x, &y, &child) || !child) return 0;
    if (!XQueryTree(d, root, &r, &parent, &children, &n)) return 0;
    bool listed = false;
    for (unsigned i = 0; i < n; ++i) listed = listed || children[i] == child;
    if (children) XFree(children);
    return listed ? 0 : child;
}

// The parent a cover is looked for in.
inline Window CoverParent(Display* d) {
    const Window overlay = MappedOverlay(d);
    return overlay ? overlay : DefaultRootWindow(d);
}

// Whether `w` is mapped, override-redirect and covers the root.
inline bool CoversRoot(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.override_redirect && a.map_state == IsViewable && a.x <= 0 &&
           a.y <= 0 && a.x + a.width >= DisplayWidth(d, DefaultScreen(d)) &&
           a.y + a.height >= DisplayHeight(d, DefaultScreen(d));
}

// The topmost mapped child of `parent`, 0 when none.
inline Window TopmostMapped(Display* d, Window parent) {
    Window r = 0, p = 0, *children = nullptr, top = 0;
    unsigned n = 0;
    if (!XQueryTree(d, parent, &r, &p, &children, &n)) return 0;
    for (unsigned i = n; i-- > 0 && !top;) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) top = children[i];
    }
    if (children) XFree(children);
    return top;
}

// The topmost child of the cover's parent that covers the root, 0 when none.
inline Window FindCoverWindow(Display* d) {
    Window r = 0, p = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, CoverParent(d), &r, &p, &children, &n)) return 0;
    for (unsigned i = n; i-- > 0 && !found;)
        if (CoversRoot(d, children[i])) found = children[i];
    if (children) XFree(children);
    return found;
}
