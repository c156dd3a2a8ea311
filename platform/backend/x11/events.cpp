// X events to the platform's events: keys with virtual key, typed byte and repeat flag, buttons,
// the latest pointer position, focus changes. Exposed areas are shown again here at once.
#include "platform/backend/x11/internal.h"

#include <X11/Xutil.h>

#include "platform/backend/lock/relay.h"
#include "platform/backend/x11/keymap.h"

#include <cstdlib>
#include <cstring>

namespace win::backend::x11 {

namespace {

void Modifiers(unsigned state, Event& ev) {
    ev.shift = state & ShiftMask;
    ev.ctrl = state & ControlMask;
    ev.alt = state & Mod1Mask;
}

}  // namespace

void X11Backend::Drain() {
    while (XPending(display_)) {
        XEvent xe;
        XNextEvent(display_, &xe);
        // On a locker's cover any client could send a made-up Destroy or Configure; only the
        // server's own events count there.
        if (relayFd_ >= 0 && xe.xany.send_event) continue;
        Translate(xe);
    }
    if (relayFd_ >= 0 && ready_.empty()) DrainRelay();
}

// The locker's input, a bounded batch at a time: what is not read yet waits in the socket, whose
// room the locker's own bounded queue stands behind.
void X11Backend::DrainRelay() {
    constexpr int kBatch = 64;
    for (int i = 0; i < kBatch; ++i) {
        relay::Message m;
        bool wouldBlock = false;
        if (!relay::Receive(relayFd_, m, nullptr, &wouldBlock)) {
            if (wouldBlock) return;
            // The locker is gone, and with it the cover: nothing is left to lock.
            relayFd_ = -1;
            Event ev;
            ev.type = EventType::Terminate;
            Push(ev);
            return;
        }
        if (m.type != relay::Type::Input) continue;
        XEvent xe;
        std::memcpy(&xe, m.event, sizeof xe);
        xe.xany.display = display_;
        switch (xe.type) {
            case KeyPress:
            case KeyRelease:
            case ButtonPress:
            case ButtonRelease:
            case MotionNotify:
            case FocusIn:
            case FocusOut:
                Translate(xe);
                break;
            default:
                break;
        }
    }
}

void X11Backend::Translate(XEvent& xe) {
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
            if (!detectableRepeat_ && XEventsQueued(display_, QueuedAfterReading) > 0) {
                XEvent next;
                XPeekEvent(display_, &next);
                if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time) return;
            }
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
            pointer_ = ToScreen(b.window, b.x, b.y, b.x_root, b.y_root);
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
            pointer_ = ToScreen(xe.xmotion.window, xe.xmotion.x, xe.xmotion.y, xe.xmotion.x_root, xe.xmotion.y_root);
            ev.type = EventType::PointerMove;
            ev.x = pointer_.x, ev.y = pointer_.y;
            Modifiers(xe.xmotion.state, ev);
            // Only the latest position of a run of movements matters.
            if (!ready_.empty() && ready_.back().type == EventType::PointerMove) ready_.back() = ev;
            else Push(ev);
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
        case Expose: {
            XExposeEvent& e = xe.xexpose;
            if (window_ && e.window == window_) {
                RECT r{static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), static_cast<int16_t>(e.x + e.width),
                       static_cast<int16_t>(e.y + e.height)};
                if (framework_) TargetExposed(r);
                else image_->Put(window_, gc_, r);
            } else if (const TopLevel* t = FindTopLevel(e.window)) {
                RECT r{static_cast<int16_t>(t->rect.left + e.x), static_cast<int16_t>(t->rect.top + e.y),
                       static_cast<int16_t>(t->rect.left + e.x + e.width),
                       static_cast<int16_t>(t->rect.top + e.y + e.height)};
                image_->Put(e.window, gc_, r, t->rect.left, t->rect.top);
            }
            if (e.count == 0) XFlush(display_);
            return;
        }
        case ConfigureNotify:
            if (framework_ && xe.xconfigure.window == window_) TargetConfigured(xe.xconfigure.width, xe.xconfigure.height);
            else Moved(xe.xconfigure.window);
            return;
        case DestroyNotify:
            // The framework took its window away: nothing is left to draw on, the run ends.
            if (framework_ && window_ && xe.xdestroywindow.window == window_) {
                // Under a locker this is no end of the run: the locker makes a new cover and
                // starts the saver again on it.
                if (relayFd_ >= 0) std::_Exit(3);
                window_ = 0;
                ev.type = EventType::Terminate;
                Push(ev);
            }
            return;
        case ClientMessage:
            if (static_cast<Atom>(xe.xclient.data.l[0]) == wmDelete_) {
                HWND hwnd = 0;
                if (FindTopLevel(xe.xclient.window, &hwnd)) {
                    ev.type = EventType::CloseWindow;
                    ev.window = hwnd;
                    Push(ev);
                }
            }
            return;
        case MappingNotify:
            XRefreshKeyboardMapping(&xe.xmapping);
            return;
        default:
            return;
    }
}

}  // namespace win::backend::x11
