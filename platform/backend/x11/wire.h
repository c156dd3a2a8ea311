// The display's events read through XCB, a bounded amount at a time, and turned into Xlib's
// events. Xlib, left to read, takes in everything the socket holds into a queue of its own whose
// nodes are kept until the display closes: a flood of input would grow it without bound. XCB reads
// one buffer at a time, only when asked; Xlib then never reads events itself (its flushes only
// send, its replies leave earlier events to us).
#pragma once

// The seam's header comes before Xlib's, whose macros (Expose, None) would otherwise rename it.
#include "platform/backend/backend.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace win::backend::x11 {

class Wire {
public:
    Wire() = default;
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;
    ~Wire();

    // Right after the display is opened, before any event can have been queued by Xlib.
    void Take(Display* display);
    bool taken() const { return display_ != nullptr; }

    // The next event in the order the server sent it, into `xe`: what was read already first, then,
    // with `read`, one read of the socket (at most a buffer) when nothing is left. False when
    // there is none; `read` is then cleared when the socket had nothing more. Errors of our
    // requests go to Xlib's error handler on the way; a lost connection to its I/O handler.
    bool Next(XEvent& xe, bool& read);
    // The event Next would give now, without a read; false when none was read yet.
    bool PeekRead(XEvent& xe);
    // Events already read wait: a sleep on the socket would not see them.
    bool HasRead();

private:
    // One event read and not yet given (Peek, HasRead), taken first.
    xcb_generic_event_t* Pop(bool read);
    // The raw event as Xlib's; false for what is not an event for us (an error, Xlib's own).
    bool Convert(xcb_generic_event_t* raw, XEvent& xe);

    Display* display_ = nullptr;
    xcb_connection_t* xcb_ = nullptr;
    xcb_generic_event_t* held_ = nullptr;
};

}  // namespace win::backend::x11
