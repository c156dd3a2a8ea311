// Shared-memory views of the screen: a wl_surface of ours that shows one rectangle of the
// screen's pixels, from a buffer on the screen's own memory where it can (the saver's covers),
// else drawn into two wl_shm buffers of its own.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

struct wp_viewport;
struct wp_fractional_scale_v1;

namespace win::backend::wayland {

class Connection;
struct Output;
struct View;

// One wl_shm buffer: its pixels are mapped here, and what changed on the screen since they were
// last filled is kept per buffer, since the compositor may still read the other one.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;
    std::vector<RECT> stale;  // view coordinates
    View* view = nullptr;

    bool Create(wl_shm* shm, int w, int h, View* owner);
    void Destroy();
};

// Creates a file of `bytes` for a wl_shm pool; -1 when it cannot be had.
int CreateShmFile(size_t bytes);

// A wl_surface that shows the part `rect` of the screen, one buffer pixel per screen pixel, on a
// surface of `surfaceWidth` x `surfaceHeight` logical pixels (the viewporter or the buffer scale
// maps the one onto the other).
// With `onScreen`, and while `rect` lies wholly on the screen's memory file, its one buffer is a
// window on that file: a change is shown by attach, damage and commit, nothing is copied and no
// frame is waited for. The compositor may read the buffer while the screen's next picture is
// being drawn into it; every pixel drawn is in the damage of the next present, so what it read
// half-drawn is read again, whole, one present later.
// Otherwise changes are copied into one of two buffers of its own when the last frame has been
// shown (a frame callback) and a buffer is free.
struct View {
    Connection* owner = nullptr;
    Output* output = nullptr;  // a cover's output, told of the scale the compositor prefers
    wl_surface* surface = nullptr;
    RECT rect;                 // screen coordinates
    int surfaceWidth = 0, surfaceHeight = 0;  // logical; 0: as `rect`
    bool configured = false;   // the compositor has said it may show
    bool onScreen = false;
    bool framePending = false;
    wl_callback* frame = nullptr;
    std::vector<RECT> damage;  // view coordinates, not yet committed
    ShmBuffer buffers[2];
    wl_buffer* screenBuffer = nullptr;  // on the screen's memory file
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    int shownWidth = 0, shownHeight = 0;  // the surface size last set up for the buffers

    // A new surface for the part `screenRect`, known to the connection, which hands it the
    // seat's events from now on.
    void Make(Connection& connection, const RECT& screenRect);
    // Adds a changed screen area (any part of it outside the view is dropped).
    void Damage(const RECT& screenRect);
    void DamageAll();
    // Draws and commits what changed, when it may.
    void Draw();
    // A new place or size; everything is drawn again.
    void Resize(const RECT& screenRect);
    // Screen pixels per logical pixel of the surface, across.
    double PixelsPerPoint() const;
    // The surface goes, and the connection forgets it; again is harmless.
    void Destroy();

private:
    bool DrawOnScreen();
    // The surface's size in logical pixels, from buffers of `rect`'s size.
    void FitSurface();
};

}  // namespace win::backend::wayland
