#include "platform/backend/x11/lock_screen.h"
#include "platform/backend/monotonic.h"

// The seam's headers come before Xlib's, whose macros (None, Expose) would rename them.
#include "platform/backend/signals.h"
#include "platform/backend/x11/screen_image.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win::backend::x11 {

namespace {

static_assert(sizeof(XEvent) <= relay::kEventBytes, "an X event must fit a relay message");

constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Another program (a menu, a drag) may hold a grab for a moment: about a second of retries.
constexpr int kGrabAttempts = 10;
constexpr int kGrabIntervalMs = 100;
// Rows of the desktop read and sent at a time while the locker takes its picture.
constexpr int kStripRows = 64;

std::string g_title;  // the program's name, for what the handlers print
bool g_errorSaid = false;

// A request that fails (a window another client destroyed a moment ago) is no reason to give
// up the screen; it is said once, and the lock goes on.
int LogFirstError(Display* display, XErrorEvent* e) {
    if (g_errorSaid) return 0;
    g_errorSaid = true;
    char text[128] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: X error on request %d: %s (the screen stays covered; later errors are not shown)\n",
                 g_title.c_str(), e->request_code, text);
    return 0;
}

// Without the connection there are no grabs and no cover: the server dropped them.
int OnConnectionLost(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X display\n", g_title.c_str());
    std::_Exit(1);
}

// Waits `ms` on the connection and the signal pipe without taking events; true on a signal.
bool Pause(Display* display, int ms) {
    const uint64_t until = MonotonicMs() + static_cast<uint64_t>(ms);
    for (uint64_t now = MonotonicMs(); now < until; now = MonotonicMs()) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {signals::Fd(), POLLIN, 0}};
        const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(until - now));
        if (n > 0 && (fds[1].revents & POLLIN)) return true;
        if (n > 0 && (fds[0].revents & POLLIN)) XEventsQueued(display, QueuedAfterReading);
    }
    return false;
}

bool IsInput(int type) {
    return type == KeyPress || type == KeyRelease || type == ButtonPress || type == ButtonRelease ||
           type == MotionNotify || type == FocusIn || type == FocusOut;
}

}  // namespace

std::unique_ptr<LockScreen> LockScreen::Open(const std::string& title, const Picture* desktop, std::string& error) {
    g_title = title;
    std::unique_ptr<LockScreen> s(new LockScreen());
    const char* name = std::getenv("DISPLAY");
    s->display_ = XOpenDisplay(nullptr);
    if (!s->display_) {
        error = std::string("cannot open the X display '") + (name ? name : "") + "'";
        return nullptr;
    }
    Display* d = s->display_;
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(LogFirstError);
    // Held keys repeat as presses alone, so that the saver process tells a repeat from a new press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    const int screen = DefaultScreen(d);
    s->root_ = RootWindow(d, screen);
    s->rootWidth_ = s->width_ = DisplayWidth(d, screen);
    s->rootHeight_ = s->height_ = DisplayHeight(d, screen);

    // The desktop is read before anything of ours is on the screen, and kept as a sealed file.
    // It passes through a strip of rows at a time, so that the locker never holds more than the
    // one screen the file is; the strip's puts go in order with the cover's requests, so the
    // picture is in the cover's first background before the cover maps.
    ScreenImage strip;
    const int stripRows = std::min(s->height_, kStripRows);
    if (!strip.Create(d, DefaultVisual(d, screen), DefaultDepth(d, screen), s->width_, stripRows, s->root_, error,
                      false))
        return nullptr;
    uint32_t* picture = nullptr;
    s->pictureFd_ = relay::MakePicture(s->width_, s->height_, picture, error);
    if (s->pictureFd_ < 0) return nullptr;
    const Pixmap background =
        XCreatePixmap(d, s->root_, static_cast<unsigned>(s->width_), static_cast<unsigned>(s->height_),
                      static_cast<unsigned>(DefaultDepth(d, screen)));
    const Surface& rows = strip.surface();
    for (int top = 0; top < s->height_; top += stripRows) {
        const int count = std::min(stripRows, s->height_ - top);
        uint32_t* out = picture + static_cast<size_t>(top) * static_cast<size_t>(s->width_);
        if (desktop) {
            // The picture at (0, 0), black beyond it.
            for (int y = 0; y < count; ++y)
                for (int x = 0; x < s->width_; ++x)
                    rows.row(y)[x] = (top + y < desktop->height && x < desktop->width)
                                         ? desktop->pixels[static_cast<size_t>(top + y) * desktop->width + x]
                                         : 0;
        } else if (!strip.CaptureArea(s->root_, 0, top, s->width_, s->height_)) {
            strip.Clear();
        }
        for (int y = 0; y < count; ++y)
            std::memcpy(out + static_cast<size_t>(y) * s->width_, rows.row(y), static_cast<size_t>(s->width_) * 4);
        strip.Put(background, RECT{0, 0, static_cast<int16_t>(s->width_), static_cast<int16_t>(count)}, 0, -top);
        XSync(d, False);  // the strip is written again next: the server must have read it
    }
    relay::SealPicture(s->pictureFd_, picture, s->width_, s->height_);

    char nothing = 0;
    Pixmap blank = XCreateBitmapFromData(d, s->root_, &nothing, 1, 1);
    XColor black{};
    s->invisible_ = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
    XFreePixmap(d, blank);
    s->gc_ = XCreateGC(d, s->root_, 0, nullptr);
    XSetForeground(d, s->gc_, BlackPixel(d, screen));

    if (!s->Grab(error)) return nullptr;
    // Every other top-level window's mapping and stacking, and the screen's own size.
    XSelectInput(d, s->root_, SubstructureNotifyMask | StructureNotifyMask);
    // The picture shows the moment the cover does.
    s->MakeCover(background);
    return s;
}

LockScreen::~LockScreen() {
    if (!display_) return;
    if (keyboardGrabbed_) XUngrabKeyboard(display_, CurrentTime);
    if (pointerGrabbed_) XUngrabPointer(display_, CurrentTime);
    if (cover_) XDestroyWindow(display_, cover_);
    if (invisible_) XFreeCursor(display_, invisible_);
    if (gc_) XFreeGC(display_, gc_);
    if (pictureFd_ >= 0) close(pictureFd_);
    XSync(display_, False);
    XCloseDisplay(display_);
}

int LockScreen::ConnectionFd() const { return ConnectionNumber(display_); }

// No screen is covered that a key could not wake: both grabs first, with retries on the clock.
bool LockScreen::Grab(std::string& error) {
    for (int i = 0; i < kGrabAttempts && !keyboardGrabbed_; ++i) {
        keyboardGrabbed_ = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!keyboardGrabbed_ && Pause(display_, kGrabIntervalMs)) break;
    }
    if (!keyboardGrabbed_) {
        error = "cannot grab the keyboard (another program holds it); the screen is left as it was";
        return false;
    }
    // No cursor of the grab's own: the cover's cursor shows, which the saver process may change.
    for (int i = 0; i < kGrabAttempts && !pointerGrabbed_; ++i) {
        pointerGrabbed_ = XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, 0, 0,
                                       CurrentTime) == GrabSuccess;
        if (!pointerGrabbed_ && Pause(display_, kGrabIntervalMs)) break;
    }
    if (!pointerGrabbed_) {
        error = "cannot grab the pointer (another program holds it); the screen is left as it was";
        return false;
    }
    return true;
}

void LockScreen::MakeCover(unsigned long picture) {
    // The picture is the cover's first background, so the server shows it the moment the cover
    // maps: nothing else can ever be seen in between.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = picture;  // without a picture nothing is cleared: the desktop stays
    attrs.cursor = invisible_;
    attrs.event_mask = KeyPressMask | KeyReleaseMask | kPointerEvents | ExposureMask | FocusChangeMask |
                       VisibilityChangeMask;
    cover_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(rootWidth_), static_cast<unsigned>(rootHeight_),
                           0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixmap | CWCursor | CWEventMask, &attrs);
    XStoreName(display_, cover_, g_title.c_str());
    XMapRaised(display_, cover_);
    // Until it is mapped nothing of ours shows; a signal meanwhile still ends the wait.
    auto mapped = [](Display*, XEvent* e, XPointer arg) -> Bool {
        return e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(arg);
    };
    XFlush(display_);
    XEvent xe;
    const uint64_t until = MonotonicMs() + 2000;
    for (uint64_t now = MonotonicMs(); now < until; now = MonotonicMs()) {
        if (XCheckIfEvent(display_, &xe, mapped, reinterpret_cast<XPointer>(&cover_))) break;
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals::Fd(), POLLIN, 0}};
        const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(until - now));
        if (n > 0 && (fds[1].revents & POLLIN)) break;
        if (n > 0) XEventsQueued(display_, QueuedAfterReading);
    }
    // From now on an area shown again is black at once; the saver process draws over it.
    XSetWindowBackground(display_, cover_, BlackPixel(display_, DefaultScreen(display_)));
    if (picture) XFreePixmap(display_, picture);
    XSetInputFocus(display_, cover_, RevertToParent, CurrentTime);
    XFlush(display_);
}

void LockScreen::KeepOnTop() { XRaiseWindow(display_, cover_); }

void LockScreen::FollowRoot(int width, int height) {
    if (width == rootWidth_ && height == rootHeight_) return;
    rootWidth_ = width, rootHeight_ = height;
    XMoveResizeWindow(display_, cover_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    KeepOnTop();
    BlackBeyondPicture(0, 0, width, height);
}

// The saver draws only within the picture it started with; a larger screen is black beyond it.
void LockScreen::BlackBeyondPicture(int x, int y, int width, int height) {
    const int right = x + width, bottom = y + height;
    if (right > width_) {
        const int left = std::max(x, width_);
        XFillRectangle(display_, cover_, gc_, left, y, static_cast<unsigned>(right - left), static_cast<unsigned>(height));
    }
    if (bottom > height_) {
        const int top = std::max(y, height_);
        const int r = std::min(right, width_);
        if (r > x) XFillRectangle(display_, cover_, gc_, x, top, static_cast<unsigned>(r - x), static_cast<unsigned>(bottom - top));
    }
}

void LockScreen::Blank() {
    drawn_ = false;
    XDefineCursor(display_, cover_, invisible_);
    XFillRectangle(display_, cover_, gc_, 0, 0, static_cast<unsigned>(rootWidth_), static_cast<unsigned>(rootHeight_));
    // A round trip: when the saver process died because the server went away, the locker learns
    // it here and ends, instead of starting a saver process that cannot connect.
    XSync(display_, False);
}

void LockScreen::Pump(const std::function<void(const RelayedInput&)>& sink) {
    while (XPending(display_)) {
        XEvent xe;
        XNextEvent(display_, &xe);
        // Another client can send any event to any window: only the server's own are believed,
        // or a made-up key would reach the prompt and a made-up screen size shrink the cover.
        if (xe.xany.send_event) continue;
        if (IsInput(xe.type)) {
            RelayedInput in;
            in.move = xe.type == MotionNotify;
            std::memcpy(in.event, &xe, sizeof xe);
            sink(in);
            continue;
        }
        switch (xe.type) {
            case MapNotify:
            case CirculateNotify:
                if (xe.xmap.window != cover_) KeepOnTop();  // another client's window came up
                break;
            case ConfigureNotify: {
                const XConfigureEvent& c = xe.xconfigure;
                if (c.window == root_) FollowRoot(c.width, c.height);
                else if (c.window != cover_) KeepOnTop();
                else if (c.x != 0 || c.y != 0 || c.width != rootWidth_ || c.height != rootHeight_)
                    XMoveResizeWindow(display_, cover_, 0, 0, static_cast<unsigned>(rootWidth_),
                                      static_cast<unsigned>(rootHeight_));  // moved by someone else
                break;
            }
            case ReparentNotify:
                if (xe.xreparent.window != cover_) KeepOnTop();
                else if (xe.xreparent.parent != root_) {
                    XReparentWindow(display_, cover_, root_, 0, 0);
                    XMapRaised(display_, cover_);
                }
                break;
            case VisibilityNotify:
                if (xe.xvisibility.state != VisibilityUnobscured) KeepOnTop();
                break;
            case UnmapNotify:
                if (xe.xunmap.window == cover_) XMapRaised(display_, cover_);
                break;
            case DestroyNotify:
                // Another client destroyed the cover: a new one at once, black until a saver
                // process draws on it.
                if (xe.xdestroywindow.window == cover_) {
                    MakeCover();
                    Blank();
                }
                break;
            case Expose:
                if (xe.xexpose.window != cover_) break;
                if (!drawn_) XFillRectangle(display_, cover_, gc_, xe.xexpose.x, xe.xexpose.y,
                                            static_cast<unsigned>(xe.xexpose.width), static_cast<unsigned>(xe.xexpose.height));
                else BlackBeyondPicture(xe.xexpose.x, xe.xexpose.y, xe.xexpose.width, xe.xexpose.height);
                break;
            default:
                break;
        }
    }
    XFlush(display_);
}

}  // namespace win::backend::x11
