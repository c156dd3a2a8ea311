#include "platform/backend/x11/wire.h"

// Xlib's own table of wire-to-event converters (its extensions' too: XKB keeps its keyboard map
// current through them) lives in the display's private part.
#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace win::backend::x11 {

Wire::~Wire() { std::free(held_); }

void Wire::Take(Display* display) {
    display_ = display;
    xcb_ = XGetXCBConnection(display);
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    // Xlib asks XCB to keep its requests' errors for it (so that a failed request with a reply is
    // reported, not taken for a lost connection) only when it takes the socket afresh: a request
    // of XCB's own hands the socket back, and Xlib's next one takes it that way.
    xcb_no_operation(xcb_);
}

xcb_generic_event_t* Wire::Pop(bool read) {
    if (held_) {
        xcb_generic_event_t* e = held_;
        held_ = nullptr;
        return e;
    }
    xcb_generic_event_t* e = read ? xcb_poll_for_event(xcb_) : xcb_poll_for_queued_event(xcb_);
    // Hung up or broken: Xlib's handler says so and ends the program.
    if (!e && xcb_connection_has_error(xcb_)) _XIOError(display_);
    return e;
}

bool Wire::Convert(xcb_generic_event_t* raw, XEvent& xe) {
    const int type = raw->response_type & 0x7F;
    // Longer events (XInput 2's) are never selected here.
    if (type == GenericEvent || type == X_Reply) return false;
    // Xlib takes an event's or error's serial from the last request it read a reply to; one read
    // before a later reply would look older than that. Meanwhile Xlib's mark is the event's own
    // request, then back where Xlib keeps it.
    // Both run, as inside Xlib, with the display locked (the error's handler runs unlocked).
    LockDisplay(display_);
    const uint64_t mark = X_DPY_GET_LAST_REQUEST_READ(display_);
    const uint64_t request = X_DPY_GET_REQUEST(display_);
    uint64_t sequence = (request & ~uint64_t{0xFFFFFFFF}) | raw->full_sequence;
    if (sequence > request && sequence > 0xFFFFFFFF) sequence -= uint64_t{1} << 32;
    X_DPY_SET_LAST_REQUEST_READ(display_, sequence);
    bool ours = false;
    if (type == X_Error) {
        _XError(display_, reinterpret_cast<xError*>(raw));  // the handler says it
    } else {
        std::memset(&xe, 0, sizeof xe);
        ours = display_->event_vec[type](display_, &xe, reinterpret_cast<xEvent*>(raw));
    }
    X_DPY_SET_LAST_REQUEST_READ(display_, mark);
    UnlockDisplay(display_);
    return ours;
}

bool Wire::Next(XEvent& xe, bool& read) {
    for (;;) {
        xcb_generic_event_t* raw = Pop(read);
        if (!raw) {
            read = false;
            return false;
        }
        const bool ours = Convert(raw, xe);
        std::free(raw);
        if (ours) return true;
    }
}

bool Wire::PeekRead(XEvent& xe) {
    if (!held_) held_ = xcb_poll_for_queued_event(xcb_);
    if (!held_) return false;
    if (Convert(held_, xe)) return true;
    // Not an event for us: gone, and the next one is looked at.
    std::free(held_);
    held_ = nullptr;
    return PeekRead(xe);
}

bool Wire::HasRead() {
    if (!held_) held_ = xcb_poll_for_queued_event(xcb_);
    return held_ != nullptr;
}

}  // namespace win::backend::x11
