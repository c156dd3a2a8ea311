// X events to the platform's events: keys with virtual key, typed byte and repeat flag, buttons,
// the latest pointer position, focus changes. Events of windows go to the session, which shows
// exposed areas again at once.
#include "platform/backend/x11/connection.h"

#include <X11/Xutil.h>

#include "platform/keys/keymap.h"

#include <cstring>

namespace win::backend::x11 {

namespace {

void Modifiers(unsigned state, Event& ev) {
    ev.shift = state & ShiftMask;
    ev.ctrl = state & ControlMask;
    ev.alt = state & Mod1Mask;
}

}  // namespace

void Connection::Drain() {
    // The socket is read only after a wake (Block), one buffer at a time; what is left when the
    // batch or the room runs out waits for the next call, in XCB's buffer or the server's.
    for (int n = 0; n < kReadBatch && kReadyRoom - ready_.Size() >= kEventsPerXEvent; ++n) {
        XEvent xe;
        if (!wire_.Next(xe, readDisplay_)) return;
        if (serverOnly_ && xe.xany.send_event) continue;
        Translate(xe);
    }
}

void Connection::Translate(XEvent& xe) {
    Event ev;
    switch (xe.type) {
        case KeyPress: {
            XKeyEvent& key = xe.xkey;
            char bytes[8];
            KeySym keysym = NoSymbol;
            int count = XLookupString(&key, bytes, sizeof bytes, &keysym, nullptr);
            KeySym base = XLookupKeysym(&key, 0);
            ev.type = EventType::KeyDown;
            ev.vk = VirtualKeyFromKeysym(base != NoSymbol ? base : keysym);
            Modifiers(key.state, ev);
            ev.repeat = keyDown_[key.keycode & 0xFF];
            keyDown_[key.keycode & 0xFF] = true;
            Push(ev);
            if (uint8_t ch = TypedByteFromKeysym(keysym, bytes, count)) {
                ev.type = EventType::Char;
                ev.ch = ch;
                Push(ev);
            }
            return;
        }
        case KeyRelease: {
            XKeyEvent& key = xe.xkey;
            // Without detectable auto-repeat the server sends a release and a press with the same
            // time for each repeat: drop the release, and the press is marked as a repeat.
            // The two come in one write, so the press is read already when it is one.
            if (XEvent next; !detectableRepeat_ && wire_.PeekRead(next) && next.type == KeyPress &&
                             next.xkey.keycode == key.keycode && next.xkey.time == key.time)
                return;
            keyDown_[key.keycode & 0xFF] = false;
            ev.type = EventType::KeyUp;
            ev.vk = VirtualKeyFromKeysym(XLookupKeysym(&key, 0));
            Modifiers(key.state, ev);
            Push(ev);
            return;
        }
        case ButtonPress:
        case ButtonRelease: {
            XButtonEvent& b = xe.xbutton;
            pointer_ = session_->ToScreen(b.window, b.x, b.y, b.x_root, b.y_root);
            ev.x = pointer_.x, ev.y = pointer_.y;
            Modifiers(b.state, ev);
            if (b.button == Button1 || b.button == Button2 || b.button == Button3) {
                ev.type = xe.type == ButtonPress ? EventType::ButtonDown : EventType::ButtonUp;
                ev.button = b.button == Button1 ? Button::Left : b.button == Button3 ? Button::Right : Button::Middle;
                Push(ev);
            } else if (xe.type == ButtonPress) {
                // The wheel and any further buttons: a middle click, so that scrolling wakes.
                ev.button = Button::Middle;
                ev.type = EventType::ButtonDown;
                Push(ev);
                ev.type = EventType::ButtonUp;
                Push(ev);
            }
            return;
        }
        case MotionNotify:
            pointer_ = session_->ToScreen(xe.xmotion.window, xe.xmotion.x, xe.xmotion.y, xe.xmotion.x_root, xe.xmotion.y_root);
            ev.type = EventType::PointerMove;
            ev.x = pointer_.x, ev.y = pointer_.y;
            Modifiers(xe.xmotion.state, ev);
            // Only the latest position of a run of movements matters: the queue keeps that one.
            Push(ev);
            return;
        case FocusOut:
        case FocusIn:
            // Our own grabs, pointer-only focus and moves between our own windows are no change
            // of the active program.
            if (xe.xfocus.mode == NotifyUngrab || xe.xfocus.mode == NotifyGrab || xe.xfocus.detail == NotifyPointer ||
                xe.xfocus.detail == NotifyInferior)
                return;
            if (xe.type == FocusIn ? haveFocus_ : FocusIsOurs()) return;
            haveFocus_ = xe.type == FocusIn;
            ev.type = haveFocus_ ? EventType::Activate : EventType::Deactivate;
            Push(ev);
            return;
        case Expose:
            session_->Exposed(xe.xexpose);
            if (xe.xexpose.count == 0) XFlush(display_), Presented();
            return;
        case ConfigureNotify:
        case MapNotify:
        case UnmapNotify:
        case DestroyNotify:
        case ReparentNotify:
        case CirculateNotify:
        case VisibilityNotify:
            session_->Structure(xe);
            return;
        case ClientMessage:
            session_->WindowManagerAsked(xe.xclient);
            return;
        case MappingNotify:
            XRefreshKeyboardMapping(&xe.xmapping);
            return;
        default:
            // Extensions' events (a shape changed): the session knows which it asked for.
            if (xe.type >= LASTEvent) session_->Structure(xe);
            return;
    }
}

bool Connection::FocusIsOurs() {
    // Another client can move the focus as often as it likes, each move a reply for us.
    Display* d = ForReplies();
    Window focus = 0;
    int revert = 0;
    if (d) XGetInputFocus(d, &focus, &revert);
    return session_->Owns(focus);
}

}  // namespace win::backend::x11
