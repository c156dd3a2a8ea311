// The screen's pixels as an XImage: in a shared-memory segment when the server offers MIT-SHM, so
// that the Surface the platform draws on is the very memory the server reads, else in our own
// memory sent with XPutImage. Shared-memory puts go through a connection of their own, which
// carries nothing but them and the server's word that it has read them: that word then never
// wakes the program while it waits for input, and is only looked at when the pixels are about to
// change.
#pragma once

// The seam's header comes before Xlib's, whose macros (Expose, None) would otherwise rename it.
#include "platform/backend/backend.h"
#include "platform/png/png_io.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

namespace win::backend::x11 {

class ScreenImage {
public:
    ScreenImage() = default;
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;
    ~ScreenImage();

    // Makes a width x height image for the visual, put with a context made for `drawable` (of the
    // visual's depth). Fails with a one-line error for visuals other than 24-bit TrueColor in
    // 32-bit pixels of this machine's byte order. `ownConnection`: shared-memory puts go through
    // a connection of their own (false: through `display`, in order with its other requests);
    // that connection, and the server's attach of memory of our own, wait for the first call
    // that needs the server (not for a lock's cover to map). Should the server not reach the
    // memory then, the image goes by the socket from it, as without MIT-SHM.
    bool Create(Display* display, Visual* visual, int depth, int width, int height, Drawable drawable,
                std::string& error, bool ownConnection = true);
    // Before Create: the pixels are the given System V segment (a locker's screen, which another
    // process made), not memory of our own; Create fails when it cannot be attached.
    void AttachTo(int segment) { existing_ = segment; }
    // Reads the drawable's picture at (0, 0) into the image; the drawable is at least as large.
    // With `padLater` the pad bytes are left as the server wrote them until ClearPad: touching
    // every page of a shared screen for the first time takes a few milliseconds, which a cover
    // shown from the shared memory itself need not wait for.
    bool Capture(Drawable source, bool padLater = false);
    void ClearPad() { ClearPadBytes(0, 0, surface_.width, surface_.height); }
    // As Capture, pad bytes cleared, a band of rows at a time, each band's new pages made ours
    // first (one call, not a fault per page): the server, held for one band at most, answers
    // other clients in between, and writes into pages that exist already (for the read right
    // after a cover maps, which another client may be looking at). Falls back to Capture.
    bool CaptureInBands(Drawable source);
    // Reads the image-sized area at (x, y) of a source of the given size into the image; where
    // the area lies outside the source the image is black. False when nothing could be read.
    bool CaptureArea(Drawable source, int x, int y, int sourceWidth, int sourceHeight);
    // A pixmap of the image's size that is the shared memory itself (for a cover's first
    // background: nothing is copied), made on the puts' connection and known to the server when
    // this returns; 0 without shared memory or where the server keeps no pixmaps in it.
    Pixmap SharedPixmap(Drawable drawable, int depth);
    // All black.
    void Clear();
    // The picture at (0, 0), black beyond it.
    void Place(const Picture& picture);
    // Sends the rectangle (clipped to the image) to the same place in `target`, offset by
    // (-offsetX, -offsetY). Flush sends what was put so far.
    void Put(Drawable target, const RECT& rect, int offsetX = 0, int offsetY = 0);
    void Flush();
    // Returns once the server has read the pixels of every put so far, so that they may change.
    // Without shared memory they went with the request; else this costs nothing once the server's
    // word has come, and waits for it otherwise. Puts on the main connection are not waited for:
    // only the requests after them are ordered behind them.
    void WaitForPuts();

    Surface& surface() { return surface_; }
    bool shared() { return Ready(), shared_; }
    // The shared-memory segment that holds the pixels; -1 without one.
    int segment() { return Ready(), shared_ ? shm_.shmid : -1; }

private:
    bool CreateShared(Visual* visual, int depth, int width, int height, bool ownConnection);
    bool AttachToServer();
    // Opens the puts' connection and has the server attach the memory, where that waited.
    void Ready();
    void ClearPadBytes(int x, int y, int width, int height);

    Display* display_ = nullptr;
    Display* puts_ = nullptr;  // the connection of the shared-memory puts (may be display_)
    GC gc_ = nullptr;
    unsigned long lastPut_ = 0;  // the request number of the latest shared-memory put
    bool putPending_ = false;    // ... which the server may not have read yet
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    int existing_ = -1;  // AttachTo's segment
    bool shared_ = false;
    bool attachPending_ = false;  // shared memory of ours that the server has not attached yet
    Drawable gcDrawable_ = 0;
    Surface surface_;
};

}  // namespace win::backend::x11
