// The monitors that make up the X screen, for placing a dialog that stands alone over the cover
// (the password prompt) on one of them instead of across a seam.
#pragma once

// The seam's header comes before Xlib's, whose macros (Expose, None) would otherwise rename it.
#include "platform/backend/backend.h"

#include <X11/Xlib.h>

#include <vector>

namespace win::backend::x11 {

struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

// RandR's monitor list (1.5 and later), else Xinerama's screens, else none.
std::vector<Monitor> ReadMonitors(Display* display, Window root);

// The primary monitor, else the smallest one under the pointer, clipped to the screen (width x height);
// empty when there is none or it lies off the screen: the dialog is then centred on the whole.
RECT DialogAreaAmong(const std::vector<Monitor>& monitors, POINT pointer, int width, int height);

}  // namespace win::backend::x11
