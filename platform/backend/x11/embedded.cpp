#include "platform/backend/x11/embedded.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace win::backend::x11 {

namespace {

// The framework keeps its picture of the desktop here (a pixmap) before it blanks the screen.
constexpr const char kScreenshotProperty[] = "_SCREENSAVER_SCREENSHOT";

Pixmap PixmapProperty(Display* display, Window holder, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(display, holder, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_PIXMAP && format == 32 && count == 1)
        pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));  // format 32 comes as longs
    if (data) XFree(data);
    return pixmap;
}

}  // namespace

EmbeddedSession::EmbeddedSession(Connection& connection, Window window, bool underLocker)
    : Session(connection), window_(window ? window : connection.root()), underLocker_(underLocker) {
    targetWidth_ = c_.screen().width, targetHeight_ = c_.screen().height;
}

void EmbeddedSession::CaptureDesktop() {
    // A locker's cover: the screen is the locker's, which holds the picture and repaints the cover
    // itself; no event of it is wanted here, where nobody would read it.
    if (underLocker_) return;
    // Structure and exposure only: keys, buttons and motion are the framework's to watch.
    XSelectInput(c_.display(), window_, ExposureMask | StructureNotifyMask);
    if (!CaptureScreenshot() && !c_.image().Capture(window_)) c_.image().Clear();
}

void EmbeddedSession::CursorChanged() {
    if (window_) c_.ApplyCursor(window_);
}

bool EmbeddedSession::Cover(std::string& error) {
    (void)error;
    const Surface& s = c_.screen();
    RECT all{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    shown_ = true;
    Present(&all, 1);
    return true;
}

void EmbeddedSession::Uncover() {
    // The puts go on another connection: the last one must not land after the root's background.
    if (shown_ && window_) c_.image().WaitForPuts();
    if (shown_ && window_ && window_ == c_.root()) XClearArea(c_.display(), window_, 0, 0, 0, 0, True);
    shown_ = false;
}

// The window's own screenshot first; the root's shows the whole screen, of which our window
// shows the part at its own place.
bool EmbeddedSession::CaptureScreenshot() {
    Display* d = c_.display();
    const Window root = c_.root();
    const Atom property = XInternAtom(d, kScreenshotProperty, False);
    const Window holders[2] = {window_, root};
    for (Window holder : std::span(holders, window_ == root ? 1 : 2)) {
        const Pixmap pixmap = PixmapProperty(d, holder, property);
        Window r = 0;
        int px = 0, py = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        // A stale id (the pixmap freed meanwhile) fails here and the next holder is asked.
        if (!pixmap || !XGetGeometry(d, pixmap, &r, &px, &py, &width, &height, &border, &depth)) continue;
        if (depth != 24 && depth != 32) continue;
        int x = 0, y = 0;
        Window child = 0;
        if (holder != window_) XTranslateCoordinates(d, window_, root, 0, 0, &x, &y, &child);
        if (c_.image().CaptureArea(pixmap, x, y, static_cast<int>(width), static_cast<int>(height))) return true;
    }
    return false;
}

void EmbeddedSession::Present(const RECT* rects, size_t count) {
    if (!window_) return;
    for (size_t i = 0; i < count; ++i) c_.image().Put(window_, WithinTarget(rects[i]));
    c_.Presented();
}

// A resized window keeps the screen it started with: a smaller one shows the part that fits,
// a larger one is black beyond it (see Exposed).
void EmbeddedSession::Configured(const XConfigureEvent& e) {
    if (window_ && e.window == window_) targetWidth_ = e.width, targetHeight_ = e.height;
}

void EmbeddedSession::Exposed(const XExposeEvent& e) {
    if (!window_ || e.window != window_) return;
    const RECT rect{static_cast<int16_t>(e.x), static_cast<int16_t>(e.y), static_cast<int16_t>(e.x + e.width),
                    static_cast<int16_t>(e.y + e.height)};
    Display* d = c_.display();
    c_.image().Put(window_, WithinTarget(rect));
    const Surface& s = c_.screen();
    const int right = std::min<int>(rect.right, targetWidth_), bottom = std::min<int>(rect.bottom, targetHeight_);
    XSetForeground(d, c_.gc(), BlackPixel(d, DefaultScreen(d)));
    if (right > s.width) {
        const int left = std::max<int>(rect.left, s.width);
        XFillRectangle(d, window_, c_.gc(), left, rect.top, static_cast<unsigned>(right - left),
                       static_cast<unsigned>(std::max(bottom - rect.top, 0)));
    }
    if (bottom > s.height) {
        const int top = std::max<int>(rect.top, s.height);
        XFillRectangle(d, window_, c_.gc(), rect.left, top, static_cast<unsigned>(std::max(right - rect.left, 0)),
                       static_cast<unsigned>(bottom - top));
    }
}

// The framework took its window away: nothing is left to draw on, the run ends.
void EmbeddedSession::Destroyed(Window window) {
    if (!window_ || window != window_) return;
    window_ = 0;
    Event ev;
    ev.type = EventType::Terminate;
    c_.Push(ev);
}

RECT EmbeddedSession::WithinTarget(const RECT& rect) const {
    return RECT{rect.left, rect.top, static_cast<int16_t>(std::min<int>(rect.right, targetWidth_)),
                static_cast<int16_t>(std::min<int>(rect.bottom, targetHeight_))};
}

}  // namespace win::backend::x11
