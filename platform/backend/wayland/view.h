// Shared-memory views of the screen: a wl_surface of ours that shows one rectangle of the
// screen's pixels, drawn from two wl_shm buffers.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace win::backend::wayland {

class Connection;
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

// A wl_surface that shows the part `rect` of the screen, one buffer pixel per screen pixel.
// Changes are drawn when the last frame has been shown (a frame callback) and a buffer is free.
struct View {
    Connection* owner = nullptr;
    wl_surface* surface = nullptr;
    RECT rect;                 // screen coordinates
    bool configured = false;   // the compositor has said it may show
    bool framePending = false;
    wl_callback* frame = nullptr;
    std::vector<RECT> damage;  // view coordinates, not yet committed
    ShmBuffer buffers[2];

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
    // The surface goes, and the connection forgets it; again is harmless.
    void Destroy();
};

}  // namespace win::backend::wayland
