// Saver mode: one override-redirect window over the whole root (every monitor), shown only when
// keyboard and pointer are ours, so that no screen is ever blanked that a key could not wake.
#include "platform/backend/x11/internal.h"

namespace win::backend::x11 {

namespace {

constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Another program (a menu, a drag) may hold a grab for a moment: about a second of retries.
constexpr int kGrabAttempts = 10;
constexpr int kGrabIntervalMs = 100;

}  // namespace

bool X11Backend::GrabKeyboard() {
    keyboardGrabbed_ = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    return keyboardGrabbed_;
}

bool X11Backend::GrabPointer() {
    pointerGrabbed_ = XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                                   pointerHidden_ ? invisible_ : None, CurrentTime) == GrabSuccess;
    return pointerGrabbed_;
}

// Tries, then waits on the connection between tries: the interval passes on the clock, never in
// a busy loop, and the events that arrive meanwhile are kept.
bool X11Backend::RetryFor(int attempts, int intervalMs, bool (X11Backend::*attempt)()) {
    for (int i = 0; i < attempts; ++i) {
        if ((this->*attempt)()) return true;
        uint64_t until = Now() + static_cast<uint64_t>(intervalMs);
        for (uint64_t now = Now(); now < until; now = Now()) {
            if (Block(static_cast<int>(until - now))) return false;  // a signal: give up at once
            Drain();
        }
    }
    return false;
}

void X11Backend::WaitForMap() {
    uint64_t until = Now() + 2000;
    for (uint64_t now = Now(); now < until; now = Now()) {
        XEvent xe;
        while (XCheckTypedWindowEvent(display_, window_, MapNotify, &xe)) return;
        XFlush(display_);
        if (Block(static_cast<int>(until - now))) return;
        XEventsQueued(display_, QueuedAfterReading);
    }
}

bool X11Backend::Grab() {
    if (keyboardGrabbed_ && pointerGrabbed_) return true;
    if (!keyboardGrabbed_ && !RetryFor(kGrabAttempts, kGrabIntervalMs, &X11Backend::GrabKeyboard)) return false;
    return pointerGrabbed_ || RetryFor(kGrabAttempts, kGrabIntervalMs, &X11Backend::GrabPointer);
}

void X11Backend::Ungrab() {
    if (keyboardGrabbed_) XUngrabKeyboard(display_, CurrentTime);
    if (pointerGrabbed_) XUngrabPointer(display_, CurrentTime);
    keyboardGrabbed_ = pointerGrabbed_ = false;
    XFlush(display_);
}

bool X11Backend::Cover(std::string& error) {
    const Surface& s = image_->surface();
    // The saver hides the pointer over its window: it vanishes with the desktop.
    pointerHidden_ = true;

    if (!RetryFor(kGrabAttempts, kGrabIntervalMs, &X11Backend::GrabKeyboard)) {
        error = "cannot grab the keyboard (another program holds it); the screen is left as it was";
        return false;
    }
    if (!RetryFor(kGrabAttempts, kGrabIntervalMs, &X11Backend::GrabPointer)) {
        Ungrab();
        error = "cannot grab the pointer (another program holds it); the screen is left as it was";
        return false;
    }

    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = None;  // mapping must not clear: the desktop stays until we draw
    attrs.cursor = invisible_;
    attrs.event_mask = KeyPressMask | KeyReleaseMask | kPointerEvents | ExposureMask | FocusChangeMask |
                       StructureNotifyMask;
    window_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap | CWCursor | CWEventMask, &attrs);
    XStoreName(display_, window_, "korvane-bitmap6");
    XMapRaised(display_, window_);
    WaitForMap();
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    RECT all{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    Present(&all, 1);
    return true;
}

}  // namespace win::backend::x11
