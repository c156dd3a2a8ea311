// The Wayland back end: the screen on a Wayland compositor, drawn into shared-memory buffers.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/png_io.h"

namespace win::backend {

struct WaylandOptions {
    // Saver mode reads the desktop picture (screencopy, when offered), then covers every output
    // with an overlay layer surface that takes the keyboard, before returning.
    bool saverMode = true;
    // The run must be a lock (password protection is on): the compositor's input inhibitor is
    // taken before anything is covered, and a compositor without one is refused.
    bool lock = false;
    // When set, the screen starts with this picture at (0, 0) instead of the captured desktop.
    const Picture* desktop = nullptr;
};

// Connects to the compositor that $WAYLAND_DISPLAY names (wayland-0 when unset). Returns nullptr
// and a one-line `error` when there is none, when it lacks what the mode needs, or when the lock
// cannot be had; nothing has been covered then. Signals are seen only when the start-up code has
// installed signals::Install().
std::unique_ptr<Backend> OpenWayland(const WaylandOptions& options, std::string& error);

}  // namespace win::backend
