// The connection: opening the display, the screen image, the clock, waiting, the pointer, and
// the tidy-up that leaves the display as it was found.
#include "platform/backend/x11/connection.h"
#include "platform/kernel/monotonic.h"

#include "platform/backend/x11/hold.h"
#include "platform/backend/x11/xresources.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdlib>

namespace win::backend::x11 {

void Session::Structure(const XEvent& e) {
    if (e.type == ConfigureNotify) Configured(e.xconfigure);
    else if (e.type == MapNotify) Mapped(e.xmap.window);
    else if (e.type == DestroyNotify) Destroyed(e.xdestroywindow.window);
}

POINT Session::ToScreen(Window window, int x, int y, int rootX, int rootY) {
    (void)window, (void)x, (void)y;
    return c_.Clipped(rootX, rootY);
}

Connection::~Connection() {
    if (side_) XCloseDisplay(side_);
    if (!display_) return;
    image_.reset();  // detaches the shared memory while the connection is still open
    if (invisible_) XFreeCursor(display_, invisible_);
    if (gc_) XFreeGC(display_, gc_);
    XSync(display_, False);
    XCloseDisplay(display_);
}

bool Connection::Open(const std::string& programName, std::optional<Window> target, std::string& error) {
    const char* name = std::getenv("DISPLAY");
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        error = Fill(Tr("cannot open the X display '{1}'"), {name ? name : ""});
        return false;
    }
    wire_.Take(display_);
    InstallErrorHandlers(programName);
    startMs_ = MonotonicMs();
    dpi_ = DpiFromResources(XResourceManagerString(display_));
    int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);

    Visual* visual = DefaultVisual(display_, screen);
    int depth = DefaultDepth(display_, screen);
    int width = DisplayWidth(display_, screen), height = DisplayHeight(display_, screen);
    Drawable gcTarget = root_;
    if (target) {
        Window window = *target ? *target : root_;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window, &a)) {
            char id[24];
            std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
            error = Fill(Tr("there is no X window {1} to draw in"), {id});
            return false;
        }
        visual = a.visual, depth = a.depth, width = a.width, height = a.height;
        gcTarget = window;
    }
    image_ = std::make_unique<ScreenImage>();
    if (segment_ >= 0) {
        image_->AttachTo(segment_);
        width = segmentWidth_, height = segmentHeight_;
    }
    if (!image_->Create(display_, visual, depth, width, height, gcTarget, error)) return false;
    gc_ = XCreateGC(display_, gcTarget, 0, nullptr);
    invisible_ = MakeInvisibleCursor(display_, root_);
    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
    return true;
}

void Connection::WakeOn(int fd) {
    if (fd < 0) {
        if (fds_.size() > 2) fds_.erase(fds_.begin() + 2, fds_.end());
        wakeSeen_.clear();
        woken_ = false;
        return;
    }
    if (fds_.size() < 2) fds_.resize(2);
    fds_.push_back(pollfd{fd, POLLIN, 0});
    wakeSeen_.push_back(0);
}

bool Connection::WokeFor(int fd) const {
    for (size_t i = 2; i < fds_.size(); ++i)
        if (fds_[i].fd == fd && wakeSeen_[i - 2]) return true;
    return false;
}

void Connection::QueryPointer() {
    Window rootReturn, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    if (XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) pointer_ = Clipped(rx, ry);
}

bool Connection::Quiet() {
    if (wire_.HasRead()) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    return poll(&fd, 1, 0) == 0;
}

Display* Connection::ForReplies() {
    if (Quiet()) return display_;
    if (!side_) side_ = XOpenDisplay(DisplayString(display_));
    return side_;
}

std::vector<Monitor> Connection::Monitors() {
    Display* d = ForReplies();
    return d ? ReadMonitors(d, RootWindow(d, DefaultScreen(display_))) : std::vector<Monitor>{};
}

POINT Connection::Clipped(int x, int y) const {
    const Surface& s = image_->surface();
    return POINT{static_cast<int16_t>(std::clamp(x, 0, std::max(s.width - 1, 0))),
                 static_cast<int16_t>(std::clamp(y, 0, std::max(s.height - 1, 0)))};
}

void Connection::Presented() {
    // The server reads shared memory after the request is sent: the next drawing waits for its
    // word that it has (WillDraw), not this. Without shared memory the pixels went with the request,
    // and Xlib may have read events while a long request waited for room: they are read next.
    image_->Flush();
    if (!image_->shared()) readDisplay_ = true;
}

uint64_t Connection::Now() const { return MonotonicMs() - startMs_; }

bool Connection::Block(int timeoutMs) {
    // Requests made since the last look go out before we sleep; a flush costs system calls, so
    // only when there are any.
    if (NextRequest(display_) != flushedUpTo_) {
        const unsigned long unsynced = NextRequest(display_) - syncedAt_;
        if (unsynced > kRequestsMostUnsynced || (unsynced > kRequestsPerSync && Quiet())) {
            XSync(display_, False);
            syncedAt_ = NextRequest(display_);
        } else {
            XFlush(display_);  // sends only: Xlib reads no events (wire.h)
        }
        flushedUpTo_ = NextRequest(display_);
    }
    // A reply brings the events before it along, where poll cannot see them: sleeping then would
    // leave them waiting for whatever arrives next.
    if (wire_.HasRead()) timeoutMs = 0;
    if (fds_.size() < 2) fds_.resize(2);
    fds_[0] = {ConnectionNumber(display_), POLLIN, 0};
    fds_[1] = {signals::Fd(), POLLIN, 0};
    const int n = poll(fds_.data(), fds_.size(), timeoutMs);  // a negative descriptor is left out
    lastLookMs_ = Now();
    // Events that came with a reply or a flush are in Xlib's queue already (Drain takes them
    // without reading); the socket is read when poll says it has more.
    if (n > 0 && fds_[0].revents) readDisplay_ = true;
    // Readable, hung up, or closed under us (POLLNVAL): the caller looks at it and learns which.
    for (size_t i = 2; n > 0 && i < fds_.size(); ++i)
        if (fds_[i].revents) woken_ = true, wakeSeen_[i - 2] = 1;
    // A signal's handler has run by the time poll returns; it stays pending for Wait to take.
    return signals::Pending();
}

bool Connection::Wait(Event& ev, uint64_t deadline) {
    // WokeFor tells what this wait saw, and what an earlier one saw but has not reported yet
    // (it returned an event first).
    if (!woken_) std::fill(wakeSeen_.begin(), wakeSeen_.end(), 0);
    for (;;) {
        Drain();
        if (terminate_) {
            terminate_ = false;
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        if (!ready_.Empty()) {
            ev = ready_.Front();
            ready_.Pop();
            return true;
        }
        // Looked at before the deadline, without a system call: a saver whose ticks run late never
        // blocks, yet must stop.
        if (signals::Pending()) {
            signals::Take();
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        if (woken_) {
            woken_ = false;
            return false;
        }
        const uint64_t now = Now();
        if (deadline != kNoDeadline && now >= deadline) {
            // Ticks that run late never block either: input is looked at all the same, though not
            // at every call.
            if (now - lastLookMs_ < kLookEveryMs) return false;
            Block(0);
            continue;
        }
        uint64_t wait = deadline == kNoDeadline ? 0 : deadline - now;
        Block(deadline == kNoDeadline ? -1 : static_cast<int>(std::min<uint64_t>(wait, 1u << 30)));
    }
}

void Connection::WarpPointer(POINT p) {
    pointer_ = Clipped(p.x, p.y);
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, pointer_.x, pointer_.y);
    XFlush(display_);
}

void Connection::ApplyCursor(Window window) {
    if (pointerHidden_) XDefineCursor(display_, window, invisible_);
    else XUndefineCursor(display_, window);
}

}  // namespace win::backend::x11
