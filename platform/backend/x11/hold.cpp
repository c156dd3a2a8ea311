// The hold: no screen is covered that a key could not wake, and nothing of another client shows
// over the cover while it is held.
#include "platform/backend/x11/hold.h"

#include "platform/kernel/monotonic.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace win::backend::x11 {

namespace {

constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Another program (a menu, a drag) may hold a grab for a moment: about a second of retries.
constexpr int kGrabAttempts = 10;
constexpr int kGrabIntervalMs = 100;
// The cover's own structure events too (reparented elsewhere it is no child of the root any more),
// and its children's: any client may make a window inside it.
constexpr long kCoverEvents = KeyPressMask | KeyReleaseMask | kPointerEvents | ExposureMask | FocusChangeMask |
                              StructureNotifyMask | SubstructureNotifyMask | VisibilityChangeMask;

// Xlib's error handlers belong to the process and are given nothing to find a run by: what they
// keep is the process's too (the program's name, whether a lost connection is said, the errors).
std::string& ProgramName() {
    static std::string name;
    return name;
}

bool g_quiet = false;
unsigned long g_errors = 0;

// Xlib's default would end the program over a window gone a moment before we named it. The first
// one is said, so that a fault does not go unseen.
int OnRequestError(Display* display, XErrorEvent* e) {
    if (g_errors++ > 0) return 0;
    char text[128] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(),
                 Fill(Tr("X error on request {1}: {2} (the run goes on; later errors are not shown)"),
                      {std::to_string(e->request_code), text})
                     .c_str());
    return 0;
}

// Xlib ends the program when this returns; we say why first. The server drops our grabs and
// windows with the connection, so the display is left usable.
int OnConnectionLost(Display*) {
    if (!g_quiet) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), Tr("lost the connection to the X display"));
    std::_Exit(1);
}

}  // namespace

void InstallErrorHandlers(const std::string& programName) {
    ProgramName() = programName;
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnRequestError);
}

void QuietWhenConnectionLost() { g_quiet = true; }

unsigned long RequestErrors() { return g_errors; }

// Through XCB: Xlib's own call first loads a cursor library and reads the cursor themes' files,
// a few ms of every start, for a cursor that shows nothing.
Cursor MakeInvisibleCursor(Display* display, Window root) {
    xcb_connection_t* c = XGetXCBConnection(display);
    const xcb_pixmap_t blank = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, blank, static_cast<xcb_window_t>(root), 1, 1);
    // A new pixmap holds whatever the server's memory held: its one pixel is cleared.
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t zero = 0;
    xcb_create_gc(c, gc, blank, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, blank, gc, 1, &all);
    xcb_free_gc(c, gc);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(c, blank);
    return static_cast<Cursor>(cursor);
}

bool PauseOn(Display* display, int ms) {
    // Only the signal pipe: the display's events wait in the socket for the event loop, which
    // reads them a batch at a time (wire.h).
    XFlush(display);
    pollfd fd{signals::Fd(), POLLIN, 0};
    poll(&fd, 1, ms);  // a negative fd is left out
    // A signal's handler has run by the time poll returns; it stays pending for the event loop.
    return signals::Pending();
}

DisplayHold::DisplayHold(Display* display, Window root, std::string name)
    : display_(display), root_(root), name_(std::move(name)) {
    ReadRootSize();
    // Asked by name first: the extension's own query says on stderr when the server lacks it.
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display_, "SHAPE", &opcode, &event, &error) && XShapeQueryExtension(display_, &event, &error))
        shapeEvent_ = event + ShapeNotify;
    int major = 0, minor = 3;
    composite_ = XQueryExtension(display_, COMPOSITE_NAME, &opcode, &event, &error) &&
                 XCompositeQueryExtension(display_, &event, &error) && XCompositeQueryVersion(display_, &major, &minor) &&
                 (major > 0 || minor >= 3);
}

void DisplayHold::ReadRootSize() {
    Window r = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, root_, &r, &x, &y, &width, &height, &border, &depth);
    width_ = static_cast<int>(width), height_ = static_cast<int>(height);
}

// The cover goes before the grabs: it never shows without them.
DisplayHold::~DisplayHold() {
    DestroyCover();
    Release();
}

// Tries, then waits on the clock between tries, never in a busy loop.
template <typename Attempt>
bool DisplayHold::RetryFor(Attempt attempt) {
    for (int i = 0; i < kGrabAttempts; ++i) {
        if (attempt()) return true;
        const uint64_t until = MonotonicMs() + kGrabIntervalMs;
        for (uint64_t now = MonotonicMs(); now < until; now = MonotonicMs())
            if (PauseOn(display_, static_cast<int>(until - now))) return false;  // a signal: give up at once
    }
    return false;
}

bool DisplayHold::Grab(Cursor cursor, std::string& error) {
    if (!keyboard_ && !RetryFor([&] {
            return keyboard_ = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                               GrabSuccess;
        })) {
        error = Tr("cannot grab the keyboard (another program holds it); the screen is left as it was");
        return false;
    }
    if (!pointer_ && !RetryFor([&] {
            return pointer_ = XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                                           cursor, CurrentTime) == GrabSuccess;
        })) {
        Release();
        error = Tr("cannot grab the pointer (another program holds it); the screen is left as it was");
        return false;
    }
    return true;
}

void DisplayHold::Release() {
    if (keyboard_) XUngrabKeyboard(display_, CurrentTime);
    if (pointer_) XUngrabPointer(display_, CurrentTime);
    keyboard_ = pointer_ = false;
    XFlush(display_);
}

void DisplayHold::SetPointerCursor(Cursor cursor) {
    if (pointer_) XChangeActivePointerGrab(display_, kPointerEvents, cursor, CurrentTime);
}

Pixmap DisplayHold::NewPicture() {
    ReadRootSize();
    const unsigned long before = RequestErrors();
    const int screen = DefaultScreen(display_);
    const Pixmap picture = XCreatePixmap(display_, root_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                         static_cast<unsigned>(DefaultDepth(display_, screen)));
    // A new pixmap holds whatever the server's memory held: black wherever the caller puts nothing.
    GC gc = XCreateGC(display_, picture, 0, nullptr);
    XSetForeground(display_, gc, BlackPixel(display_, screen));
    XFillRectangle(display_, picture, gc, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    XFreeGC(display_, gc);
    XSync(display_, False);
    // Without room for it the id names nothing: a cover made with it would fail altogether.
    return RequestErrors() == before ? picture : 0;
}

Window DisplayHold::TakeParent() {
    if (!composite_) return root_;
    // The server maps the overlay when it is first asked for; another client (a compositor)
    // may have shaped or unmapped it: whole and mapped again, and watched from now on.
    const Window overlay = XCompositeGetOverlayWindow(display_, root_);
    if (!overlay) return root_;
    XSelectInput(display_, overlay, SubstructureNotifyMask | StructureNotifyMask);
    if (shapeEvent_ >= 0) {
        XShapeCombineMask(display_, overlay, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeSelectInput(display_, overlay, ShapeNotifyMask);
    }
    XMapWindow(display_, overlay);
    return overlay;
}

void DisplayHold::ReleaseParent() {
    if (parent_ && parent_ != root_) {
        XSelectInput(display_, parent_, NoEventMask);
        XCompositeReleaseOverlayWindow(display_, root_);
    }
    parent_ = 0;
}

bool DisplayHold::MakeCover(Pixmap picture, Cursor cursor) {
    if (!Grabbed() || cover_) {
        if (picture) XFreePixmap(display_, picture);
        return Grabbed();
    }
    // Every other top-level window's mapping and stacking, and the screen's own size, which is
    // read again once its changes are seen: it may have changed since the hold began.
    XSelectInput(display_, root_, SubstructureNotifyMask | StructureNotifyMask);
    ReadRootSize();
    if (!parent_) parent_ = TakeParent();
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = picture;   // None: mapping does not clear, the desktop stays until drawn
    attrs.bit_gravity = NorthWestGravity;  // a larger root exposes only its new area
    attrs.cursor = cursor;
    attrs.event_mask = kCoverEvents;
    cover_ = XCreateWindow(display_, parent_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixmap | CWBitGravity | CWCursor | CWEventMask, &attrs);
    XStoreName(display_, cover_, name_.c_str());
    if (shapeEvent_ >= 0) XShapeSelectInput(display_, cover_, ShapeNotifyMask);
    // The server maps an override-redirect window as it takes the request, painting its first
    // background then; what follows on this connection comes after that.
    XMapRaised(display_, cover_);
    // From now on an area shown again is black at once, never another client's pixels.
    XSetWindowBackground(display_, cover_, BlackPixel(display_, DefaultScreen(display_)));
    if (picture) XFreePixmap(display_, picture);
    XSetInputFocus(display_, cover_, RevertToParent, CurrentTime);
    XFlush(display_);
    return true;
}

void DisplayHold::DestroyCover() {
    if (!cover_) return;
    XSelectInput(display_, root_, NoEventMask);
    XDestroyWindow(display_, cover_);
    cover_ = 0;
    ReleaseParent();
    XFlush(display_);
}

void DisplayHold::Raise() { XRaiseWindow(display_, cover_); }

// As it was made: another client may have taken its override-redirect away, so that a window
// manager would get to frame it.
void DisplayHold::Remap() {
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    XChangeWindowAttributes(display_, cover_, CWOverrideRedirect, &attrs);
    XMapRaised(display_, cover_);
}

DisplayHold::Kept DisplayHold::Keep(const XEvent& e) {
    if (!cover_) return Kept::Nothing;
    if (e.type == shapeEvent_) {
        const auto& shape = reinterpret_cast<const XShapeEvent&>(e);
        // Another client shaped the cover (to nothing, say), or the overlay's outline: whole again.
        // The overlay's input shape is a compositor's to set; the grabs take all input anyway.
        if (shape.shaped && (shape.window == cover_ || (shape.window == parent_ && shape.kind == ShapeBounding)))
            XShapeCombineMask(display_, shape.window, shape.kind, 0, 0, None, ShapeSet);
        return Kept::Nothing;
    }
    switch (e.type) {
        case MapNotify:
            // Nothing of ours lives inside the cover: a window there is another client's, shown
            // over the picture.
            if (e.xmap.event == cover_ && e.xmap.window != cover_) XDestroyWindow(display_, e.xmap.window);
            else if (e.xmap.window != cover_) Raise();  // another client's window came up
            break;
        case CirculateNotify:
            if (e.xcirculate.window != cover_) Raise();
            break;
        case ConfigureNotify: {
            const XConfigureEvent& c = e.xconfigure;
            if (c.window == root_) {
                if (c.width == width_ && c.height == height_) break;
                width_ = c.width, height_ = c.height;
                XMoveResizeWindow(display_, cover_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
                Raise();
                return Kept::Resized;
            }
            if (c.window != cover_) Raise();  // another window moved or restacked
            else if (c.x != 0 || c.y != 0 || c.width != width_ || c.height != height_ || c.border_width != 0) {
                XWindowChanges back{};
                back.width = width_, back.height = height_;
                XConfigureWindow(display_, cover_, CWX | CWY | CWWidth | CWHeight | CWBorderWidth, &back);
            }
            break;
        }
        case ReparentNotify:
            if (e.xreparent.window != cover_) Raise();
            else if (e.xreparent.parent != parent_) {
                XReparentWindow(display_, cover_, parent_, 0, 0);
                Remap();
            }
            break;
        case VisibilityNotify:
            if (e.xvisibility.window == cover_ && e.xvisibility.state != VisibilityUnobscured) Raise();
            break;
        case UnmapNotify:
            if (e.xunmap.window == cover_) Remap();
            else if (e.xunmap.window == parent_ && parent_ != root_) XMapWindow(display_, parent_);
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == cover_) {
                cover_ = 0;
                return Kept::Lost;
            }
            break;
        default:
            break;
    }
    return Kept::Nothing;
}

}  // namespace win::backend::x11
