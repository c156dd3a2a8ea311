// The Wayland back end: the screen on a Wayland compositor, drawn into shared-memory buffers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/png/png_io.h"

namespace win::backend {

struct WaylandOptions {
    // The program's name: the toplevels' app id, the namespace of the saver's overlay surfaces and
    // the first word of the messages printed when the compositor goes away or ends the lock.
    std::string programName;
    // Saver mode: CaptureDesktop reads the desktop picture (screencopy, when offered), Cover puts
    // a cover on every output (cover.h: a lock surface, an overlay layer surface that takes the
    // keyboard, or a full-screen toplevel). Otherwise (configure mode) it must offer xdg-shell.
    bool saverMode = true;
    // The run must be a lock (password protection is on): Lock takes the session lock or the
    // input inhibitor; a compositor with neither is refused at Open, before anything is covered.
    bool lock = false;
    // When set, CaptureDesktop puts this picture at (0, 0), black beyond it, instead of the desktop.
    std::optional<Picture> desktop;
    // The locker: saver mode and nothing else. No toplevels are ever shown, so their session is
    // not made.
    bool saverOnly = false;
};

// Connects to the compositor that $WAYLAND_DISPLAY names (wayland-0 when unset). Returns nullptr
// and a one-line `error` when there is none or when it lacks what the mode needs; nothing is
// covered or inhibited until the platform asks (backend.h). Signals are seen only when the
// start-up code has installed signals::Install().
std::unique_ptr<Backend> OpenWayland(WaylandOptions options, std::string& error);

}  // namespace win::backend
