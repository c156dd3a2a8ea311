// Framework mode: the saver draws in a window that another screen-saver framework made for it,
// or on the root window. The framework wakes and locks, so we select no input on its window,
// grab nothing and leave its cursor alone; we only follow the window's size and its end.
#include "platform/backend/x11/internal.h"

#include <X11/Xatom.h>

#include <algorithm>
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

void X11Backend::Embed(const Picture* desktop) {
    const Surface& s = image_->surface();
    targetWidth_ = s.width, targetHeight_ = s.height;
    // Structure and exposure only: keys, buttons and motion are the framework's to watch.
    XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
    // A locker's cover shows black after a restart: its picture of the desktop comes with it.
    if (relayFd_ >= 0) image_->Clear();
    else if (!CaptureScreenshot() && !image_->Capture(window_)) image_->Clear();
    if (desktop) PlacePicture(*desktop);
    RECT all{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    Present(&all, 1);
}

// The window's own screenshot first; the root's shows the whole screen, of which our window
// shows the part at its own place.
bool X11Backend::CaptureScreenshot() {
    const Atom property = XInternAtom(display_, kScreenshotProperty, False);
    const Window holders[2] = {window_, root_};
    for (Window holder : std::span(holders, window_ == root_ ? 1 : 2)) {
        const Pixmap pixmap = PixmapProperty(display_, holder, property);
        Window r = 0;
        int px = 0, py = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        // A stale id (the pixmap freed meanwhile) fails here and the next holder is asked.
        if (!pixmap || !XGetGeometry(display_, pixmap, &r, &px, &py, &width, &height, &border, &depth)) continue;
        if (depth != 24 && depth != 32) continue;
        int x = 0, y = 0;
        Window child = 0;
        if (holder != window_) XTranslateCoordinates(display_, window_, root_, 0, 0, &x, &y, &child);
        if (image_->CaptureArea(pixmap, x, y, static_cast<int>(width), static_cast<int>(height))) return true;
    }
    return false;
}

// A resized window keeps the screen it started with: a smaller one shows the part that fits,
// a larger one is black beyond it (see TargetExposed).
void X11Backend::TargetConfigured(int width, int height) {
    targetWidth_ = width, targetHeight_ = height;
}

void X11Backend::TargetExposed(const RECT& rect) {
    image_->Put(window_, gc_, WithinTarget(rect));
    const Surface& s = image_->surface();
    const int right = std::min<int>(rect.right, targetWidth_), bottom = std::min<int>(rect.bottom, targetHeight_);
    XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
    if (right > s.width) {
        const int left = std::max<int>(rect.left, s.width);
        XFillRectangle(display_, window_, gc_, left, rect.top, static_cast<unsigned>(right - left),
                       static_cast<unsigned>(std::max(bottom - rect.top, 0)));
    }
    if (bottom > s.height) {
        const int top = std::max<int>(rect.top, s.height);
        XFillRectangle(display_, window_, gc_, rect.left, top, static_cast<unsigned>(std::max(right - rect.left, 0)),
                       static_cast<unsigned>(bottom - top));
    }
}

RECT X11Backend::WithinTarget(const RECT& rect) const {
    return RECT{rect.left, rect.top, static_cast<int16_t>(std::min<int>(rect.right, targetWidth_)),
                static_cast<int16_t>(std::min<int>(rect.bottom, targetHeight_))};
}

// The framework's window stays as it is (the framework decides what comes next); the root
// window gets its own background back.
void X11Backend::LeaveFrameworkWindow() {
    if (window_ && window_ == root_) XClearArea(display_, root_, 0, 0, 0, 0, True);
}

}  // namespace win::backend::x11
