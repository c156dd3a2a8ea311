#include "platform/backend/x11/screen_image.h"
#include "platform/messages.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace win::backend::x11 {

namespace {

// XShmAttach fails with an X error (not a return value) when the server cannot reach our
// memory, for instance over the network; this catches it while we try (only then: it is cleared
// before each attempt).
bool g_attachFailed = false;
int RecordAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

}  // namespace

ScreenImage::~ScreenImage() {
    if (!display_) return;
    if (shared_ && !attachPending_) {
        XShmDetach(puts_, &shm_);
        XSync(puts_, False);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    } else if (image_ && shm_.shmaddr) {
        // Shared memory that the server never attached (or could not): ours alone to let go.
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    } else if (image_) {
        XDestroyImage(image_);  // frees the malloc'ed data too
    }
    if (gc_) XFreeGC(puts_ ? puts_ : display_, gc_);
    if (puts_ && puts_ != display_) XCloseDisplay(puts_);
}

bool ScreenImage::CreateShared(Visual* visual, int depth, int width, int height, bool ownConnection) {
    if (!XShmQueryExtension(display_)) return false;
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    auto fail = [&](void* addr) {
        if (image) image->data = nullptr, XDestroyImage(image);
        if (addr) shmdt(addr);
        shm_.shmaddr = nullptr;
        return false;
    };
    if (!image) return fail(nullptr);
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    shm_.shmid = existing_ >= 0 ? existing_ : shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm_.shmid < 0) return fail(nullptr);
    shmid_ds info{};
    if (existing_ >= 0 && (shmctl(existing_, IPC_STAT, &info) != 0 || info.shm_segsz < bytes)) return fail(nullptr);
    void* addr = shmat(shm_.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        if (existing_ < 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
        return fail(nullptr);
    }
    shm_.shmaddr = image->data = static_cast<char*>(addr);
    shm_.readOnly = False;
    // Memory of our own, on a connection of its own: that connection and the server's attach wait
    // for the first request that needs them (for a lock: after its cover maps, ~10 round trips).
    // Marked for removal at once, so that it goes with the last detach even after a crash; Linux
    // lets the server attach it still.
    if (ownConnection && existing_ < 0) {
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        image_ = image;
        shared_ = attachPending_ = true;
        return true;
    }
    puts_ = ownConnection ? XOpenDisplay(DisplayString(display_)) : display_;
    if (!puts_ || !AttachToServer()) {
        if (puts_ && puts_ != display_) XCloseDisplay(puts_);
        puts_ = nullptr;
        return fail(addr);
    }
    image_ = image;
    shared_ = true;
    return true;
}

bool ScreenImage::AttachToServer() {
    XSync(puts_, False);
    g_attachFailed = false;
    auto previous = XSetErrorHandler(RecordAttachError);
    const bool attached = XShmAttach(puts_, &shm_);
    XSync(puts_, False);
    XSetErrorHandler(previous);
    // Marked for removal now, so the segment goes away with the last detach even after a crash.
    if (existing_ < 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    return attached && !g_attachFailed;
}

// Where the server cannot reach our memory after all, the image stays in it and goes by the
// socket, as it would had shared memory not been offered.
void ScreenImage::Ready() {
    if (!attachPending_) return;
    attachPending_ = false;
    puts_ = XOpenDisplay(DisplayString(display_));
    if (!puts_ || !AttachToServer()) {
        if (puts_) XCloseDisplay(puts_);
        puts_ = nullptr;
        shared_ = false;
    }
    gc_ = XCreateGC(shared_ ? puts_ : display_, gcDrawable_, 0, nullptr);
}

bool ScreenImage::Create(Display* display, Visual* visual, int depth, int width, int height, Drawable drawable,
                         std::string& error, bool ownConnection) {
    display_ = display;
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
        error = Fill(Tr("unsupported X visual (depth {1}); 24-bit TrueColor is needed"), {std::to_string(depth)});
        return false;
    }
    if (!CreateShared(visual, depth, width, height, ownConnection)) {
        if (existing_ >= 0) {
            error = Tr("cannot draw into the locker's screen");
            return false;
        }
        size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        char* data = static_cast<char*>(std::calloc(bytes, 1));
        if (!data) {
            error = Fill(Tr("out of memory for a {1}x{2} screen"), {std::to_string(width), std::to_string(height)});
            return false;
        }
        image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!image_) {
            std::free(data);
            error = Tr("cannot create an X image for the screen");
            return false;
        }
        // Our memory is in this machine's order; Xlib converts when the server's differs.
        image_->byte_order = kLittleEndian ? LSBFirst : MSBFirst;
    }
    if (image_->bits_per_pixel != 32 || image_->byte_order != (kLittleEndian ? LSBFirst : MSBFirst)) {
        error = Fill(Tr("unsupported X image format ({1} bits per pixel)"), {std::to_string(image_->bits_per_pixel)});
        return false;
    }
    surface_ = Surface{width, height, image_->bytes_per_line / 4, reinterpret_cast<uint32_t*>(image_->data)};
    gcDrawable_ = drawable;
    if (!attachPending_) gc_ = XCreateGC(shared_ ? puts_ : display_, drawable, 0, nullptr);
    return true;
}

bool ScreenImage::Capture(Drawable source, bool padLater) {
    Ready();
    if (!shared_) return CaptureArea(source, 0, 0, surface_.width, surface_.height);
    if (!XShmGetImage(puts_, source, image_, 0, 0, AllPlanes)) return false;
    if (!padLater) ClearPad();
    return true;
}

namespace {

// A band of rows: about half a megabyte of a screen 1920 pixels wide, a few hundred microseconds
// of the server's time.
constexpr int kBandRows = 64;

}  // namespace

bool ScreenImage::CaptureInBands(Drawable source) {
    Ready();
    if (!shared_ || existing_ >= 0) return Capture(source);
    const size_t stride = static_cast<size_t>(image_->bytes_per_line);
    bool ok = true;
    for (int y = 0; y < surface_.height; y += kBandRows) {
        // The band as an image of its own: XShmGetImage reads it at its offset in the segment.
        XImage band = *image_;
        band.height = std::min(kBandRows, surface_.height - y);
        band.data = image_->data + static_cast<size_t>(y) * stride;
        // A kernel without it (before 5.14) leaves the pages to be faulted in as they are written.
        madvise(band.data, static_cast<size_t>(band.height) * stride, MADV_POPULATE_WRITE);
        if (!XShmGetImage(puts_, source, &band, 0, y, AllPlanes)) ok = false;
        ClearPadBytes(0, y, surface_.width, band.height);
    }
    return ok;
}

bool ScreenImage::CaptureArea(Drawable source, int x, int y, int sourceWidth, int sourceHeight) {
    Ready();
    // Wholly inside the source: shared memory reads it without a copy through the socket.
    if (shared_ && x >= 0 && y >= 0 && x + surface_.width <= sourceWidth && y + surface_.height <= sourceHeight &&
        XShmGetImage(puts_, source, image_, x, y, AllPlanes)) {
        ClearPadBytes(0, 0, surface_.width, surface_.height);
        return true;
    }
    // The part of the source that the image covers when the image's corner lies at (x, y).
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + surface_.width, sourceWidth), bottom = std::min(y + surface_.height, sourceHeight);
    if (left >= right || top >= bottom) return false;
    XImage* got = XGetImage(display_, source, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!got) return false;
    Clear();
    const int dx = left - x, dy = top - y;
    const bool sameLayout = got->bits_per_pixel == 32 && got->byte_order == image_->byte_order;
    for (int row = 0; row < got->height; ++row) {
        uint32_t* out = surface_.row(dy + row) + dx;
        if (sameLayout) {
            std::memcpy(out, got->data + static_cast<ptrdiff_t>(row) * got->bytes_per_line,
                        static_cast<size_t>(got->width) * 4);
            continue;
        }
        for (int col = 0; col < got->width; ++col) out[col] = static_cast<uint32_t>(XGetPixel(got, col, row));
    }
    XDestroyImage(got);
    ClearPadBytes(dx, dy, right - left, bottom - top);
    return true;
}

Pixmap ScreenImage::SharedPixmap(Drawable drawable, int depth) {
    Ready();
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!shared_ || !XShmQueryVersion(puts_, &major, &minor, &pixmaps) || !pixmaps ||
        XShmPixmapFormat(puts_) != ZPixmap || image_->bytes_per_line != surface_.width * 4)
        return 0;
    const Pixmap pixmap = XShmCreatePixmap(puts_, drawable, shm_.shmaddr, &shm_, static_cast<unsigned>(surface_.width),
                                           static_cast<unsigned>(surface_.height), static_cast<unsigned>(depth));
    // Another connection names it next: it must exist first.
    XSync(puts_, False);
    return pixmap;
}

void ScreenImage::Clear() {
    for (int y = 0; y < surface_.height; ++y) std::fill_n(surface_.row(y), surface_.width, 0u);
}

void ScreenImage::Place(const Picture& picture) {
    for (int y = 0; y < surface_.height; ++y)
        for (int x = 0; x < surface_.width; ++x)
            surface_.row(y)[x] = (y < picture.height && x < picture.width)
                                     ? picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x]
                                     : 0;
}

// The pad byte of a 24-bit visual is undefined; the platform expects 0x00RRGGBB.
void ScreenImage::ClearPadBytes(int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        for (uint32_t* p = surface_.row(row) + x; p < surface_.row(row) + x + width; ++p) *p &= 0xFFFFFF;
}

void ScreenImage::Put(Drawable target, const RECT& rect, int offsetX, int offsetY) {
    Ready();
    int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    int right = std::min<int>(rect.right, surface_.width), bottom = std::min<int>(rect.bottom, surface_.height);
    if (left >= right || top >= bottom) return;
    auto w = static_cast<unsigned>(right - left), h = static_cast<unsigned>(bottom - top);
    if (!shared_) {
        XPutImage(display_, target, gc_, image_, left, top, left - offsetX, top - offsetY, w, h);
        return;
    }
    // On a connection of its own the server says with a completion event when it has read the
    // memory; on the main one the requests after it are ordered behind it anyway.
    const bool own = puts_ != display_;
    XShmPutImage(puts_, target, gc_, image_, left, top, left - offsetX, top - offsetY, w, h, own);
    lastPut_ = NextRequest(puts_) - 1;
    putPending_ = own;
}

// Nothing went on a connection that is not open yet.
void ScreenImage::Flush() { XFlush(shared_ && !attachPending_ ? puts_ : display_); }

void ScreenImage::WaitForPuts() {
    // A flush reads what has come already, so the word is often there before it is asked for.
    if (!putPending_ || LastKnownRequestProcessed(puts_) >= lastPut_) {
        putPending_ = false;
        return;
    }
    XFlush(puts_);
    // Only completions come on this connection (and errors, for a put to a window gone meanwhile,
    // which the error handler takes): the request number they carry says how far the server is.
    for (;;) {
        while (XEventsQueued(puts_, QueuedAlready) > 0) {
            XEvent e;
            XNextEvent(puts_, &e);
        }
        if (LastKnownRequestProcessed(puts_) >= lastPut_) break;
        if (XEventsQueued(puts_, QueuedAfterReading) > 0 || LastKnownRequestProcessed(puts_) >= lastPut_) continue;
        pollfd fd{ConnectionNumber(puts_), POLLIN, 0};
        poll(&fd, 1, -1);
    }
    putPending_ = false;
}

}  // namespace win::backend::x11
