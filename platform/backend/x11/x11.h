// The X11 back end: the real screen through Xlib, with MIT-SHM for presenting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/png/png_io.h"

namespace win::backend {

struct X11Options {
    // The program's name: the cover window's name, the class of configure mode's windows and the
    // first word of the message printed when the display goes away.
    std::string programName;
    // The icon of configure mode's windows: kIconSide x kIconSide pixels (icon_argb.h),
    // 0xAARRGGBB, rows top to bottom; empty for none.
    std::vector<uint32_t> icon;
    // When set, CaptureDesktop puts this picture at (0, 0), black beyond it, instead of the desktop.
    std::optional<Picture> desktop;
    // Framework mode: the screen is a window that another screen-saver framework owns (0: the root
    // window), of that window's size. CaptureDesktop takes the framework's screenshot when there is
    // one; nothing is grabbed and no input is selected, waking is the framework's.
    std::optional<unsigned long> embedIn;
    // Under a locker: embedIn is the locker's cover and the screen is the locker's, of this size in
    // this System V segment (Backend::ShareScreen). Nothing is captured, selected or grabbed; the
    // locker keeps the cover and hands on the input. -1: no locker.
    int lockerSegment = -1;
    int lockerWidth = 0, lockerHeight = 0;
    // The locker: saver mode on the root and nothing else. No top-level windows are ever shown,
    // so their session (and the icon) is not made.
    bool saverOnly = false;
};

// Opens the display named by $DISPLAY. Returns nullptr and a one-line `error` when the display
// cannot be opened or the window to embed in does not exist; the screen is then left as it was
// found. Nothing is covered or grabbed until the platform asks (backend.h). Signals are seen only
// when the start-up code has installed signals::Install().
std::unique_ptr<Backend> OpenX11(X11Options options, std::string& error);

}  // namespace win::backend
