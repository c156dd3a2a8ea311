// The cover: shown only when keyboard and pointer are ours, so that no screen is ever blanked that
// a key could not wake.
#include "platform/backend/x11/cover.h"

namespace win::backend::x11 {

namespace {

constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Another program (a menu, a drag) may hold a grab for a moment: about a second of retries.
constexpr int kGrabAttempts = 10;
constexpr int kGrabIntervalMs = 100;

}  // namespace

// The cover goes before the grabs: it never shows without them.
CoverSession::~CoverSession() {
    Uncover();
    Unlock();
}

void CoverSession::CaptureDesktop() { c_.image().Capture(c_.root()); }

bool CoverSession::GrabKeyboard() {
    keyboardGrabbed_ =
        XGrabKeyboard(c_.display(), c_.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    return keyboardGrabbed_;
}

bool CoverSession::GrabPointer() {
    pointerGrabbed_ = XGrabPointer(c_.display(), c_.root(), False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                                   c_.PointerHidden() ? c_.Invisible() : None, CurrentTime) == GrabSuccess;
    return pointerGrabbed_;
}

// Tries, then waits on the connection between tries: the interval passes on the clock, never in
// a busy loop, and the events that arrive meanwhile are kept.
bool CoverSession::RetryFor(int attempts, int intervalMs, bool (CoverSession::*attempt)()) {
    for (int i = 0; i < attempts; ++i) {
        if ((this->*attempt)()) return true;
        uint64_t until = c_.Now() + static_cast<uint64_t>(intervalMs);
        for (uint64_t now = c_.Now(); now < until; now = c_.Now()) {
            if (c_.Block(static_cast<int>(until - now))) return false;  // a signal: give up at once
            c_.Drain();
        }
    }
    return false;
}

bool CoverSession::Lock(std::string& error) {
    // The saver hides the pointer over its window: it vanishes with the desktop.
    c_.SetPointerHidden(true);
    if (!keyboardGrabbed_ && !RetryFor(kGrabAttempts, kGrabIntervalMs, &CoverSession::GrabKeyboard)) {
        error = "cannot grab the keyboard (another program holds it); the screen is left as it was";
        return false;
    }
    if (!pointerGrabbed_ && !RetryFor(kGrabAttempts, kGrabIntervalMs, &CoverSession::GrabPointer)) {
        Unlock();
        error = "cannot grab the pointer (another program holds it); the screen is left as it was";
        return false;
    }
    return true;
}

void CoverSession::Unlock() {
    Display* d = c_.display();
    if (keyboardGrabbed_) XUngrabKeyboard(d, CurrentTime);
    if (pointerGrabbed_) XUngrabPointer(d, CurrentTime);
    keyboardGrabbed_ = pointerGrabbed_ = false;
    XFlush(d);
}

void CoverSession::WaitForMap() {
    uint64_t until = c_.Now() + 2000;
    for (uint64_t now = c_.Now(); now < until; now = c_.Now()) {
        XEvent xe;
        while (XCheckTypedWindowEvent(c_.display(), window_, MapNotify, &xe)) return;
        XFlush(c_.display());
        if (c_.Block(static_cast<int>(until - now))) return;
        XEventsQueued(c_.display(), QueuedAfterReading);
    }
}

bool CoverSession::Cover(std::string& error) {
    if (!keyboardGrabbed_ || !pointerGrabbed_) {
        error = "cannot cover the screen without the keyboard and pointer";
        return false;
    }
    if (window_) return true;
    c_.IgnoreMadeUpEvents();
    Display* d = c_.display();
    const Surface& s = c_.screen();
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = None;  // mapping must not clear: the desktop stays until we draw
    attrs.cursor = c_.PointerHidden() ? c_.Invisible() : None;
    attrs.event_mask = KeyPressMask | KeyReleaseMask | kPointerEvents | ExposureMask | FocusChangeMask |
                       StructureNotifyMask;
    window_ = XCreateWindow(d, c_.root(), 0, 0, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap | CWCursor | CWEventMask, &attrs);
    XStoreName(d, window_, name_.c_str());
    XMapRaised(d, window_);
    WaitForMap();
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    RECT all{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    Present(&all, 1);
    return true;
}

void CoverSession::Uncover() {
    if (!window_) return;
    c_.image().WaitForPuts();  // they go on another connection: none may find the window gone
    XDestroyWindow(c_.display(), window_);
    window_ = 0;
    XFlush(c_.display());
}

void CoverSession::Present(const RECT* rects, size_t count) {
    if (!window_) return;
    for (size_t i = 0; i < count; ++i) c_.image().Put(window_, rects[i]);
    c_.Presented();
}

void CoverSession::Exposed(const XExposeEvent& e) {
    if (!window_ || e.window != window_) return;
    RECT r{static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), static_cast<int16_t>(e.x + e.width),
           static_cast<int16_t>(e.y + e.height)};
    c_.image().Put(window_, r);
}

void CoverSession::CursorChanged() {
    if (window_) c_.ApplyCursor(window_);
    if (pointerGrabbed_)
        XChangeActivePointerGrab(c_.display(), kPointerEvents, c_.PointerHidden() ? c_.Invisible() : None,
                                 CurrentTime);
}

}  // namespace win::backend::x11
