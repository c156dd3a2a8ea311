// The X11 back end: the real screen through Xlib, with MIT-SHM for presenting.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/png_io.h"

namespace win::backend {

struct X11Options {
    // Saver mode captures the root window's picture, covers every monitor with one
    // override-redirect window and grabs keyboard and pointer before returning.
    bool saverMode = true;
    // When set, the screen starts with this picture at (0, 0) instead of the captured desktop.
    const Picture* desktop = nullptr;
};

// Opens the display named by $DISPLAY. Returns nullptr and a one-line `error` when the display
// cannot be opened or, in saver mode, when the grabs cannot be had; the screen is then left as it
// was found.
std::unique_ptr<Backend> OpenX11(const X11Options& options, std::string& error);

}  // namespace win::backend
