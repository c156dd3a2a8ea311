#include "platform/backend/x11/lock_screen.h"

// The seam's headers come before Xlib's, whose macros (None, Expose) would rename them.
#include "platform/backend/x11/hold.h"
#include "platform/backend/x11/screen_image.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win::backend::x11 {

namespace {

static_assert(sizeof(XEvent) <= relay::kEventBytes, "an X event must fit a relay message");

// Rows of the desktop read and sent at a time while the locker takes its picture.
constexpr int kStripRows = 64;

bool IsInput(int type) {
    return type == KeyPress || type == KeyRelease || type == ButtonPress || type == ButtonRelease ||
           type == MotionNotify || type == FocusIn || type == FocusOut;
}

}  // namespace

std::unique_ptr<LockScreen> LockScreen::Open(const std::string& title, const Picture* desktop, std::string& error) {
    std::unique_ptr<LockScreen> s(new LockScreen());
    const char* name = std::getenv("DISPLAY");
    s->display_ = XOpenDisplay(nullptr);
    if (!s->display_) {
        error = std::string("cannot open the X display '") + (name ? name : "") + "'";
        return nullptr;
    }
    Display* d = s->display_;
    InstallErrorHandlers(title);
    // Held keys repeat as presses alone, so that the saver process tells a repeat from a new press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    const int screen = DefaultScreen(d);
    s->root_ = RootWindow(d, screen);
    s->hold_ = std::make_unique<DisplayHold>(d, s->root_, title);
    s->width_ = s->hold_->width(), s->height_ = s->hold_->height();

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
    const Pixmap background = s->hold_->NewPicture();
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
        if (background)
            strip.Put(background, RECT{0, 0, static_cast<int16_t>(s->width_), static_cast<int16_t>(count)}, 0, -top);
        XSync(d, False);  // the strip is written again next: the server must have read it
    }
    relay::SealPicture(s->pictureFd_, picture, s->width_, s->height_);

    s->invisible_ = MakeInvisibleCursor(d, s->root_);
    s->gc_ = XCreateGC(d, s->root_, 0, nullptr);
    XSetForeground(d, s->gc_, BlackPixel(d, screen));

    // No cursor of the grab's own: the cover's cursor shows, which the saver process may change.
    if (!s->hold_->Grab(None, error)) {
        if (background) XFreePixmap(d, background);
        return nullptr;
    }
    // The picture shows the moment the cover does.
    s->hold_->MakeCover(background, s->invisible_);
    return s;
}

LockScreen::~LockScreen() {
    if (!display_) return;
    hold_.reset();
    if (invisible_) XFreeCursor(display_, invisible_);
    if (gc_) XFreeGC(display_, gc_);
    if (pictureFd_ >= 0) close(pictureFd_);
    XSync(display_, False);
    XCloseDisplay(display_);
}

int LockScreen::ConnectionFd() const { return ConnectionNumber(display_); }

uint32_t LockScreen::Cover() const { return static_cast<uint32_t>(hold_->cover()); }

// The saver draws only within the picture it started with; a larger screen is black beyond it.
void LockScreen::BlackBeyondPicture(int x, int y, int width, int height) {
    const Window cover = hold_->cover();
    const int right = x + width, bottom = y + height;
    if (right > width_) {
        const int left = std::max(x, width_);
        XFillRectangle(display_, cover, gc_, left, y, static_cast<unsigned>(right - left), static_cast<unsigned>(height));
    }
    if (bottom > height_) {
        const int top = std::max(y, height_);
        const int r = std::min(right, width_);
        if (r > x) XFillRectangle(display_, cover, gc_, x, top, static_cast<unsigned>(r - x), static_cast<unsigned>(bottom - top));
    }
}

void LockScreen::Blank() {
    drawn_ = false;
    XDefineCursor(display_, hold_->cover(), invisible_);
    XFillRectangle(display_, hold_->cover(), gc_, 0, 0, static_cast<unsigned>(hold_->width()),
                   static_cast<unsigned>(hold_->height()));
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
        switch (hold_->Keep(xe)) {
            case DisplayHold::Kept::Resized:
                BlackBeyondPicture(0, 0, hold_->width(), hold_->height());
                break;
            case DisplayHold::Kept::Lost:
                // Another client destroyed the cover: a new one at once, black until a saver
                // process draws on it.
                hold_->MakeCover(0, invisible_);
                Blank();
                break;
            case DisplayHold::Kept::Nothing:
                break;
        }
        const XExposeEvent& e = xe.xexpose;
        if (xe.type != Expose || e.window != hold_->cover()) continue;
        if (!drawn_)
            XFillRectangle(display_, e.window, gc_, e.x, e.y, static_cast<unsigned>(e.width),
                           static_cast<unsigned>(e.height));
        else
            BlackBeyondPicture(e.x, e.y, e.width, e.height);
    }
    XFlush(display_);
}

}  // namespace win::backend::x11
