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
    // Framework mode: saver mode inside a window that another screen-saver framework owns
    // (frameworkWindow, or the root window when 0). The window's size is the screen; the desktop
    // picture is the framework's screenshot of it when there is one. No grabs, no input: waking
    // is the framework's. saverMode is then ignored.
    bool framework = false;
    unsigned long frameworkWindow = 0;
    // With a locker: frameworkWindow is the locker's cover, input comes through this relay socket
    // (see platform/backend/lock/relay.h), and the pointer is ours to warp and hide. -1: none.
    int relayFd = -1;
    // The module's icon (see port::FindIcon) shown for configure mode's windows; 0 for none.
    uint16_t iconId = 0;
};

// Opens the display named by $DISPLAY. Returns nullptr and a one-line `error` when the display
// cannot be opened, in saver mode when the grabs cannot be had, and in framework mode when the
// window does not exist; the screen is then left as it was found. Signals are seen only when
// the start-up code has installed signals::Install().
std::unique_ptr<Backend> OpenX11(const X11Options& options, std::string& error);

}  // namespace win::backend
