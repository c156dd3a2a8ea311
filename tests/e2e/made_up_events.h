// What another client can send to the lock with XSendEvent, made up: a 1 x 1 root size, an unmap
// and a destroy of the cover, a key press on the cover and on the root. Shared by the hostile
// client of the end-to-end tests (x11lock.cc) and the X11 back end's live tests.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <initializer_list>

inline void SendMadeUpEvents(Display* d, Window cover) {
    const Window root = DefaultRootWindow(d);
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = root;
    e.xconfigure.width = e.xconfigure.height = 1;
    XSendEvent(d, root, False, StructureNotifyMask | SubstructureNotifyMask, &e);
    e = XEvent{};
    e.xunmap.type = UnmapNotify;
    e.xunmap.event = root;
    e.xunmap.window = cover;
    XSendEvent(d, root, False, SubstructureNotifyMask, &e);
    e = XEvent{};
    e.xdestroywindow.type = DestroyNotify;
    e.xdestroywindow.event = e.xdestroywindow.window = cover;
    XSendEvent(d, cover, False, StructureNotifyMask, &e);
    for (Window to : {cover, root}) {
        e = XEvent{};
        e.xkey.type = KeyPress;
        e.xkey.window = to;
        e.xkey.root = root;
        e.xkey.keycode = XKeysymToKeycode(d, XK_a);
        e.xkey.same_screen = True;
        XSendEvent(d, to, True, KeyPressMask, &e);
    }
    XSync(d, False);
}
