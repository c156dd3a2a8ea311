// The seam between the platform and the outside world. It owns the screen's pixels, the clock,
// input, the pointer and the cover; the platform owns windows, messages and drawing. Every entry
// has a safe default so that a back end implements only what it has.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/types.h"

namespace win::backend {

// A view of 32-bit XRGB pixels (0x00RRGGBB), rows `stride` pixels apart.
struct Surface {
    int width = 0;
    int height = 0;
    int stride = 0;
    uint32_t* pixels = nullptr;
    uint32_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

enum class EventType {
    KeyDown,      // vk, alt/shift/ctrl, repeat
    KeyUp,        // vk
    Char,         // ch: one Windows-1252 byte typed (after KeyDown)
    PointerMove,  // x, y in screen coordinates
    ButtonDown,   // button, x, y
    ButtonUp,     // button, x, y
    Deactivate,   // the program lost the input focus to another program
    Activate,     // the program got the focus back
    CloseWindow,  // window: the window manager asked a top-level window to close
    WindowMoved,  // window, rect: the window manager moved a top-level window
    Expose,       // rect: screen area to present again
    Terminate,    // a signal or the end of scripted input: the run must end
};

enum class Button { Left, Right, Middle };

struct Event {
    EventType type = EventType::Terminate;
    uint16_t vk = 0;
    uint8_t ch = 0;
    bool alt = false, shift = false, ctrl = false, repeat = false;
    Button button = Button::Left;
    int16_t x = 0, y = 0;
    HWND window = 0;
    RECT rect;
};

// What the platform tells the back end about a visible top-level window (configure mode on a real
// display shows each as its own native window).
struct TopLevelInfo {
    RECT rect;           // screen coordinates, frame included
    std::string title;   // Windows-1252 bytes
    HWND owner = 0;
    bool modal = false;
    bool popup = false;  // no caption: a menu, shown without the window manager and never focused
};

constexpr uint64_t kNoDeadline = std::numeric_limits<uint64_t>::max();

class Backend {
public:
    virtual ~Backend() = default;

    // The screen, holding the desktop picture at start. Its size is the screen size.
    virtual Surface& Screen() = 0;
    // Shows the given changed screen rectangles.
    virtual void Present(const RECT* rects, size_t count) { (void)rects, (void)count; }
    // The platform is about to change Screen()'s pixels: returns once the display reads none of
    // them any more for what was presented before. Called before every drawing on the screen, so
    // it costs next to nothing when there is nothing to wait for.
    virtual void WillDraw() {}

    // Milliseconds on this back end's clock (monotonic; virtual in headless runs).
    virtual uint64_t Now() = 0;
    // Waits for the next input event until the deadline on Now()'s clock. Returns true with `ev`
    // filled, false when the deadline came first. Never busy-waits.
    virtual bool Wait(Event& ev, uint64_t deadline) = 0;
    // Like Wait with a deadline of now: takes an event that is already due, never blocks.
    virtual bool Poll(Event& ev) { return Wait(ev, Now()); }
    // The locker waits for its saver process beside the display: from now on Wait also returns
    // false, before its deadline, as soon as `fd` is readable (or hung up). Each call adds one
    // descriptor; -1 forgets them all.
    virtual void WakeOn(int fd) { (void)fd; }
    // After a Wait: whether `fd`, one of the WakeOn descriptors, was seen readable (or hung up) by
    // that wait, so that the caller reads only sockets that have something. A back end that does
    // not know says true: the caller then looks, and a non-blocking read finds nothing.
    virtual bool WokeFor(int fd) { return (void)fd, true; }

    // The pointer, in screen coordinates.
    virtual POINT Pointer() { return pointer_; }
    virtual void WarpPointer(POINT p) { pointer_ = p; }
    virtual void ShowPointer(bool show) { (void)show; }

    // The life cycle of a run that covers the screen (saver mode). port::Start calls the first
    // three in this order before any window exists, port::Stop the last two in this order, on
    // every run. A run that shows windows of its own (configure mode) only opens and stops.
    //   CaptureDesktop  Screen() holds the desktop picture from now on.
    //   Lock            all keyboard and pointer input is ours; false with a one-line `error`
    //                   when it cannot be had (nothing is then held and nothing was shown).
    //   Cover           the cover hides every output and shows Screen(); never without the lock.
    //                   False with a one-line `error` when it cannot be shown.
    //   Uncover         the cover goes; the desktop shows again.
    //   Unlock          the input is released.
    virtual void CaptureDesktop() {}
    virtual bool Lock(std::string& error) { return (void)error, true; }
    virtual bool Cover(std::string& error) { return (void)error, true; }
    virtual void Uncover() {}
    virtual void Unlock() {}

    virtual void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) { (void)hwnd, (void)info; }
    virtual void TopLevelGone(HWND hwnd) { (void)hwnd; }

    // The locker lets its saver process draw straight into Screen() where it can, rows
    // Screen().stride apart: `segment`, the id of a System V shared memory segment (mode 0600)
    // that holds it, or `file`, a sealed memory file of relay::MakeScreen's that holds it (the
    // back end keeps it open; the locker hands it on). Both -1 when the screen lives in memory of
    // the back end's own, which the locker then copies into. Once asked, a back end may make its
    // screen again (a new size, a new file) when the display changes, and says so by a new CoverId.
    struct SharedScreen {
        int segment = -1;
        int file = -1;
        bool shared() const { return segment >= 0 || file >= 0; }
    };
    virtual SharedScreen ShareScreen() { return {}; }
    // The display's own id of the cover, for a saver process that draws on it itself through a
    // connection of its own (where that is cheaper than the locker presenting); 0: none. A new id
    // means the cover, or the shared screen, was made again: the saver process must start anew.
    virtual uint32_t CoverId() { return 0; }

    // Dots per inch for the dialog font.
    virtual int Dpi() { return 96; }
    // Where a dialog that stands alone over the cover (the password prompt) is centred, in screen
    // coordinates: one monitor of the screen (the primary one, else the one under the pointer).
    // Empty: the whole screen.
    virtual RECT DialogArea() { return RECT{}; }

    // Whether screen pixels that no window covers are ever seen. The platform keeps a copy of the
    // desktop picture to paint them with (a whole screen of memory) only when they are; a back end
    // that shows nothing but its windows (a cover, top-level windows of their own) says no.
    virtual bool ShowsBareScreen() { return true; }

protected:
    POINT pointer_;
};

}  // namespace win::backend
