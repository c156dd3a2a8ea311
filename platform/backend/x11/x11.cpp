// The connection: opening the display, the screen image, the clock, waiting, the pointer, and
// the tidy-up that leaves the display as it was found.
#include "platform/backend/x11/internal.h"

#include "platform/backend/signals.h"
#include "platform/backend/x11/xresources.h"

#include <X11/XKBlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace win::backend {

namespace x11 {

namespace {

// A request that fails (a window gone a moment before we named it) is no reason to stop; Xlib's
// default would end the program. The first one is said, so that a fault does not go unseen.
int IgnoreRequestError(Display* display, XErrorEvent* e) {
    static bool said = false;
    if (said) return 0;
    said = true;
    char text[128] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "korvane-bitmap6: X error on request %d: %s (the run goes on; later errors are not shown)\n",
                 e->request_code, text);
    return 0;
}

// Xlib ends the program when this returns; we say why first. The server drops our grabs and
// windows with the connection, so the display is left usable.
int OnConnectionLost(Display*) {
    std::fputs("korvane-bitmap6: lost the connection to the X display\n", stderr);
    std::_Exit(1);
}

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace

X11Backend::~X11Backend() {
    if (!display_) return;
    Ungrab();
    if (framework_) LeaveFrameworkWindow();
    else if (window_) XDestroyWindow(display_, window_);
    for (auto& [hwnd, t] : topLevels_) XDestroyWindow(display_, t.xwindow);
    image_.reset();  // detaches the shared memory while the connection is still open
    if (invisible_) XFreeCursor(display_, invisible_);
    if (gc_) XFreeGC(display_, gc_);
    XSync(display_, False);
    XCloseDisplay(display_);
}

bool X11Backend::Open(const X11Options& options, std::string& error) {
    const char* name = std::getenv("DISPLAY");
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        error = std::string("cannot open the X display '") + (name ? name : "") + "'";
        return false;
    }
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(IgnoreRequestError);
    wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    startMs_ = MonotonicMs();
    iconId_ = options.iconId;
    relayFd_ = options.relayFd;
    dpi_ = DpiFromResources(XResourceManagerString(display_));
    int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);

    // The screen is the root window, or in framework mode the window the framework gave us.
    Visual* visual = DefaultVisual(display_, screen);
    int depth = DefaultDepth(display_, screen);
    int width = DisplayWidth(display_, screen), height = DisplayHeight(display_, screen);
    Drawable gcTarget = root_;
    if (options.framework) {
        framework_ = true;
        Window target = options.frameworkWindow ? static_cast<Window>(options.frameworkWindow) : root_;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, target, &a)) {
            char id[24];
            std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(target));
            error = std::string("there is no X window ") + id + " to draw in";
            return false;
        }
        visual = a.visual, depth = a.depth, width = a.width, height = a.height;
        window_ = gcTarget = target;
    }
    image_ = std::make_unique<ScreenImage>();
    if (!image_->Create(display_, visual, depth, width, height, error)) return false;
    gc_ = XCreateGC(display_, gcTarget, 0, nullptr);
    // An invisible cursor: a 1 x 1 pixmap with nothing in its mask.
    char nothing = 0;
    Pixmap blank = XCreateBitmapFromData(display_, root_, &nothing, 1, 1);
    XColor black{};
    invisible_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;

    Window rootReturn, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    if ((!framework_ || relayFd_ >= 0) && XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask))
        pointer_ = Clipped(rx, ry);

    if (framework_) {
        Embed(options.desktop);
        return true;
    }
    if (options.saverMode) {
        // The desktop is read before anything of ours is on the screen.
        image_->Capture(root_);
        if (options.desktop) PlacePicture(*options.desktop);
        if (!Cover(error)) return false;
    }
    return true;
}

void X11Backend::PlacePicture(const Picture& picture) { image_->Place(picture); }

POINT X11Backend::Clipped(int x, int y) const {
    const Surface& s = image_->surface();
    return POINT{static_cast<int16_t>(std::clamp(x, 0, std::max(s.width - 1, 0))),
                 static_cast<int16_t>(std::clamp(y, 0, std::max(s.height - 1, 0)))};
}

void X11Backend::Present(const RECT* rects, size_t count) {
    if (!window_ && topLevels_.empty()) return;
    for (size_t i = 0; i < count; ++i) {
        if (window_) image_->Put(window_, gc_, framework_ ? WithinTarget(rects[i]) : rects[i]);
        for (auto& [hwnd, t] : topLevels_) {
            RECT r{std::max(rects[i].left, t.rect.left), std::max(rects[i].top, t.rect.top),
                   std::min(rects[i].right, t.rect.right), std::min(rects[i].bottom, t.rect.bottom)};
            if (r.left < r.right && r.top < r.bottom) image_->Put(t.xwindow, gc_, r, t.rect.left, t.rect.top);
        }
    }
    // The server reads shared memory after the request is sent; waiting for it keeps the next
    // drawing from racing the copy. Without shared memory the pixels already went with the request.
    if (image_->shared()) XSync(display_, False);
    else XFlush(display_);
}

uint64_t X11Backend::Now() { return MonotonicMs() - startMs_; }

bool X11Backend::Block(int timeoutMs) {
    const int signalFd = signals::Fd();
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {signalFd, POLLIN, 0}, {relayFd_, POLLIN, 0}};
    int n = poll(fds, 3, timeoutMs);  // a negative descriptor is left out
    return n > 0 && signalFd >= 0 && (fds[1].revents & POLLIN) && signals::Take();
}

bool X11Backend::Wait(Event& ev, uint64_t deadline) {
    for (;;) {
        Drain();
        if (!ready_.empty()) {
            ev = ready_.front();
            ready_.pop_front();
            return true;
        }
        // Looked at before the deadline: a saver whose ticks run late never blocks, yet must stop.
        if (signals::Take()) {
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        uint64_t now = Now();
        if (deadline != kNoDeadline && now >= deadline) return false;
        uint64_t wait = deadline == kNoDeadline ? 0 : deadline - now;
        int timeout = deadline == kNoDeadline ? -1 : static_cast<int>(std::min<uint64_t>(wait, 1u << 30));
        if (Block(timeout)) {
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
    }
}

void X11Backend::WarpPointer(POINT p) {
    pointer_ = Clipped(p.x, p.y);
    if (framework_ && relayFd_ < 0) return;  // the pointer is the framework's
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, pointer_.x, pointer_.y);
    XFlush(display_);
}

void X11Backend::ShowPointer(bool show) {
    // A framework's window keeps its cursor; a locker's cover is ours to show the pointer over.
    if ((framework_ && relayFd_ < 0) || pointerHidden_ == !show) return;
    pointerHidden_ = !show;
    Cursor cursor = show ? None : invisible_;
    auto apply = [&](Window w) {
        if (show) XUndefineCursor(display_, w);
        else XDefineCursor(display_, w, invisible_);
    };
    if (window_) apply(window_);
    for (auto& [hwnd, t] : topLevels_) apply(t.xwindow);
    if (pointerGrabbed_)
        XChangeActivePointerGrab(display_, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, cursor, CurrentTime);
    XFlush(display_);
}

}  // namespace x11

std::unique_ptr<Backend> OpenX11(const X11Options& options, std::string& error) {
    auto backend = std::make_unique<x11::X11Backend>();
    if (!backend->Open(options, error)) return nullptr;
    return backend;
}

}  // namespace win::backend
