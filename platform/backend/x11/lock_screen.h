// The locker's hold on the X display: the desktop picture read before anything is shown, one
// override-redirect cover over every monitor, keyboard and pointer grabbed. It keeps the cover
// above every other window and mapped, follows the root window's size, and hands the input it
// receives to the saver process that draws on the cover. It knows nothing of what is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/lock/relay.h"
#include "platform/backend/png_io.h"

struct _XDisplay;
struct _XGC;

namespace win::backend::x11 {

class DisplayHold;

// One input event as the locker passes it on, and whether it is a pointer move (which a later
// move may replace).
struct RelayedInput {
    bool move = false;
    unsigned char event[relay::kEventBytes] = {};
};

class LockScreen {
public:
    // Opens $DISPLAY, keeps the desktop picture, grabs keyboard and pointer, then maps the cover.
    // nullptr with a one-line `error` when any of it fails; the screen is then left as it was.
    // `title` names the cover window for other clients' tools; `desktop`, when given, is shown
    // and kept instead of the screen's picture.
    static std::unique_ptr<LockScreen> Open(const std::string& title, const Picture* desktop, std::string& error);
    ~LockScreen();
    LockScreen(const LockScreen&) = delete;
    LockScreen& operator=(const LockScreen&) = delete;

    int ConnectionFd() const;
    uint32_t Cover() const;
    int PictureFd() const { return pictureFd_; }
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }

    // Handles every X event that has arrived: the cover goes back on top and is mapped again,
    // follows the screen's size, and input goes to `sink`.
    void Pump(const std::function<void(const RelayedInput&)>& sink);
    // No saver process draws on the cover: it shows black and hides the pointer.
    void Blank();
    // A saver process was given the cover: exposed areas within the picture are its to draw.
    void Handed() { drawn_ = true; }

private:
    LockScreen() = default;
    void BlackBeyondPicture(int x, int y, int width, int height);

    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    std::unique_ptr<DisplayHold> hold_;
    unsigned long invisible_ = 0;  // a cursor with nothing in it
    _XGC* gc_ = nullptr;
    int pictureFd_ = -1;
    int width_ = 0, height_ = 0;  // the picture's size: what the saver draws on
    bool drawn_ = false;          // a saver process is drawing on the cover
};

}  // namespace win::backend::x11
