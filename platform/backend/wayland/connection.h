// The Wayland back end's connection to the compositor: the globals, the outputs that make up the
// screen, the seat and its events, the clock and waiting, the pointer's image. What shows the
// screen is a session that uses it: the saver's covers (cover.h) or configure mode's toplevels
// (toplevels.h).
#pragma once

#include <poll.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/relayed/bounded_input.h"
#include "platform/backend/session.h"
#include "platform/backend/wayland/view.h"
#include "platform/gdi/pixel_memory.h"
#include "platform/png/png_io.h"

struct wl_cursor_theme;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct zwlr_input_inhibit_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwlr_screencopy_manager_v1;
struct ext_session_lock_manager_v1;

namespace win::backend::wayland {

class Connection;

// An output and where it lies in the compositor's layout (xdg-output's logical position and
// size where offered: wl_output's own position is not kept up by every compositor), and how many
// device pixels it has: its current mode, or what the compositor asks of a surface on it (a
// fractional or integer preferred scale), which wins once one of ours has been told.
struct Output {
    Connection* owner = nullptr;
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // logical
    int modeWidth = 0, modeHeight = 0;        // the current mode, before the output's transform
    int transform = 0;                        // wl_output's, WL_OUTPUT_TRANSFORM_*
    int scale = 1;                            // wl_output's integer scale
    int preferred120 = 0;                     // a surface's preferred scale in 120ths, 0: not told
};

// What the compositor offers, as bound at the start; null where it offers nothing.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    ext_session_lock_manager_v1* lockManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
};

// What shows the screen on the compositor. Each step and hook has a default that does nothing, so
// a session implements only what it has. The connection asks the session it was given.
// The steps and their defaults are every real back end's (session.h); these are the compositor's own.
class Session : public SessionSteps {
public:
    // Whether the program has the focus while the keyboard is on one of the session's surfaces
    // (the covers); else the program has it while Active() says so.
    virtual bool KeyboardDecidesFocus() const { return false; }
    // The compositor counts one of the session's surfaces as the active one.
    virtual bool Active() const { return false; }
    // The compositor has told all it has to say of an output (again), or the output is going.
    virtual void OutputDone(Output& o) { (void)o; }
    virtual void OutputGone(Output& o) { (void)o; }
    // Every event read so far has been handled: what the outputs said, now complete, may be acted on.
    virtual void Settle() {}

protected:
    explicit Session(Connection& connection) : c_(connection) {}
    Connection& c_;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Connects to the compositor that $WAYLAND_DISPLAY names and learns its globals and outputs;
    // the screen is the outputs' bounding box. `programName` begins the message printed when the
    // connection is lost. With `devicePixels` (saver mode) the screen counts each output's device
    // pixels and lives in a sealed memory file that the covers' buffers are made from; else it
    // counts logical pixels, as the toplevels are placed.
    bool Open(const std::string& programName, bool devicePixels, std::string& error);

    const Globals& globals() const { return g_; }
    wl_display* display() const { return display_; }
    Surface& screen() { return screen_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    // Where output `o` lies on the screen, in 16-bit coordinates.
    RECT ScreenRectOf(const Output& o) const;
    // Screen pixels per logical pixel of output `o`, as its cover can show them: any ratio with
    // the viewporter, else a whole number (the buffer scale).
    double PixelsPerPoint(const Output& o) const;

    // The screen's memory file (saver mode): the pool every cover's buffer is made from, the file
    // itself (ShareScreen), and the count of times it was made again (CoverId).
    wl_shm_pool* screenPool() const { return pool_; }
    int screenFile() const { return screenFd_; }
    uint32_t screenGeneration() const { return generation_; }
    // The locker follows a screen made again: from now on a layout that changes remakes it.
    void FollowLayout() { followLayout_ = true; }
    // When the outputs' layout or pixels no longer match the screen (and the locker follows it):
    // a new, black screen in a new memory file, true. False when nothing changed or no new one
    // could be had (the old one stays, shown as far as it reaches).
    bool RemakeScreen();
    // The screen's position in the compositor's layout.
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    // Puts `picture` at (0, 0) of the screen, black beyond it (the screen is black until then).
    void PlacePicture(const Picture& picture);
    // The output under the pointer, else the top left one (Backend::DialogArea), and that output.
    RECT DialogArea(const Output** output = nullptr) const;
    // Backend::Dpi: 96 at one screen pixel per logical pixel of the dialog's output.
    int Dpi() const;

    // The session the seat's and the outputs' events are about; never null once set.
    void SetSession(Session* session) { session_ = session; }

    // Milliseconds since the connection was opened, monotonic.
    uint64_t Now() const;
    // Waits for the next event until `deadline` (Backend::Wait). Where the locker follows the
    // layout, a screen made again ends the wait too (false, before the deadline): the saver process
    // that draws the old one is replaced at once, not at the next input, which would meanwhile
    // go to it and be lost with it.
    bool Wait(Event& ev, uint64_t deadline);
    // Wait returns false as soon as `fd` is readable or hung up (Backend::WakeOn); -1 forgets all.
    void WakeOn(int fd);
    // After a Wait: whether poll saw `fd`, one of WakeOn's, readable or hung up (Backend::WokeFor).
    bool WokeFor(int fd) const;
    // Waits on the display and the signal pipe until something arrives or `timeoutMs` passes
    // (-1: no limit). Returns true when the signal pipe fired. With `wakes`, the descriptors of
    // WakeOn are watched too: `woken_` tells they fired.
    bool Block(int timeoutMs, bool wakes = false);
    // Waits, up to `limitMs`, until `done` says so, the connection dies or a signal comes.
    template <typename Done>
    void BlockUntil(int limitMs, Done done);
    // A roundtrip with a limit: a compositor that stops answering must not hang the start.
    bool Roundtrip();
    void Flush() { wl_display_flush(display_); }
    // The connection died while the run was starting (its step reports it).
    bool lost() const { return lost_; }
    // Until the run's first wait (while it opens, locks and covers), a connection that dies (a
    // refused request) is reported as that step's error; afterwards it ends the program.
    bool starting() const { return starting_; }
    void Started() { starting_ = false; }
    const std::string& programName() const { return programName_; }

    // Events wait in a queue of fixed room, as on X: a run of moves is its latest one, and a
    // client that floods the seat faster than the run takes its events loses the excess.
    void Push(const Event& ev) { ready_.Push(ev); }
    void FocusIn();
    void FocusOut() { focusLost_ = true; }

    // The pointer, in screen coordinates, kept on the screen. Wayland lets no client move it:
    // WarpPointer moves only the one the program sees.
    POINT Clipped(int x, int y) const;
    POINT pointer() const { return pointer_; }
    void WarpPointer(POINT p) { pointer_ = Clipped(p.x, p.y); }
    void ShowPointer(bool show);
    // Hidden from the next time the pointer comes onto one of our surfaces.
    void HidePointerLater() { pointerHidden_ = true; }
    wl_seat* seat() const { return seat_; }
    bool HasPointer() const { return wlPointer_ != nullptr; }
    // An enter has told where the pointer is.
    bool pointerSeen() const { return pointerSeen_; }
    const View* pointerView() const { return pointerView_; }
    // Buttons held down, and the serial of the last press (for a move the compositor does).
    int buttonsDown() const { return buttonsDown_; }
    uint32_t buttonSerial() const { return buttonSerial_; }
    // The platform's press is over: the compositor has the pointer now.
    void ReleaseButtons() { buttonsDown_ = 0; }

    // view.h: our surfaces, which the seat's events name.
    void Add(View* view) { views_.push_back(view); }
    void Forget(View* view);

private:
    friend struct Registry;
    friend struct SeatEvents;

    void Bind(uint32_t name, const char* interface, uint32_t version);
    void BindSeat(uint32_t name, uint32_t version);
    void AddOutput(uint32_t name, uint32_t version);
    void WatchLayout(Output& o);
    void RemoveGlobal(uint32_t name);
    // The screen's size and placement from the outputs; false when the outputs are too large.
    void ComputeScreen();
    // The screen's pixels for its current size: a memory file in saver mode, else plain memory.
    bool MakePixels(std::string& error);
    void FreePixels();
    // An output's size in screen pixels.
    void DeviceSize(const Output& o, int& width, int& height) const;
    // Runs the listeners for everything already read; ends the program when the connection died.
    void Dispatch();
    // Reads and dispatches what the socket holds now, without waiting, a buffer at a time.
    void ReadAhead();
    [[noreturn]] void ConnectionLost() const;
    View* FindView(wl_surface* surface) const;
    void ApplyCursor();

    // input.cpp
    void Modifiers(Event& ev) const;
    // A key press (again, for a repeat) or release: key events and the typed byte.
    void KeyPress(uint32_t keycode);
    void KeyRelease(uint32_t keycode);
    void StartRepeat(uint32_t keycode);
    void StopRepeat() { repeatKey_ = 0; }
    void DueRepeat();

    std::string programName_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    Globals g_;
    Session* session_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<View*> views_;
    int originX_ = 0, originY_ = 0;  // the compositor's position of screen pixel (0, 0)
    double pixelsPerPoint_ = 1;      // screen pixels per logical pixel of the layout
    bool devicePixels_ = false;
    PixelMemory pixels_;             // the screen outside saver mode
    int screenFd_ = -1;              // the screen's memory file in saver mode
    uint32_t* mapped_ = nullptr;
    size_t mappedBytes_ = 0;
    wl_shm_pool* pool_ = nullptr;
    uint32_t generation_ = 1;
    uint32_t waitedGeneration_ = 1;  // the screen's generation when a Wait last returned
    bool followLayout_ = false;
    Surface screen_;

    std::vector<int> wakeFds_;
    std::vector<char> wakeSeen_;  // per WakeOn descriptor: seen ready by this Wait's poll
    std::vector<struct pollfd> pollFds_;
    bool woken_ = false;
    struct IsMove {
        bool operator()(const Event& ev) const { return ev.type == EventType::PointerMove; }
    };
    // A read brings at most libwayland's buffer of events (4 KiB: some 170 keys, each a press
    // and its typed byte); the room holds one such read of presses and releases.
    static constexpr size_t kReadyRoom = 256;
    BoundedInput<Event, IsMove> ready_{kReadyRoom};
    // A compositor whose buffer for us fills ends the connection (libwayland's server does): so
    // the socket is read again after this many events were taken from the queue, whether or not
    // the queue is empty, and the excess of a flood is dropped here rather than left there.
    static constexpr int kReadAheadEvery = 8;
    // Reads of one look ahead at most: the look ends even when a client sends without a pause.
    static constexpr int kReadsAhead = 64;
    int takenSinceRead_ = 0;
    uint64_t startMs_ = 0;
    bool starting_ = true;
    bool lost_ = false;

    // The seat (input.cpp).
    wl_seat* seat_ = nullptr;
    wl_pointer* wlPointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    uint32_t enterSerial_ = 0;
    uint32_t buttonSerial_ = 0;
    int buttonsDown_ = 0;
    bool wheelInFrame_ = false;
    View* pointerView_ = nullptr;
    bool pointerSeen_ = false;
    View* keyboardView_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    int repeatRate_ = 25, repeatDelay_ = 600;
    bool keyDown_[1024] = {};
    uint32_t repeatKey_ = 0;  // xkb keycode held for repeating, 0: none
    uint64_t repeatAt_ = 0;
    bool haveFocus_ = false;
    bool focusLost_ = false;

    POINT pointer_;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    bool pointerHidden_ = false;
};

template <typename Done>
void Connection::BlockUntil(int limitMs, Done done) {
    const uint64_t until = Now() + static_cast<uint64_t>(limitMs);
    while (!done() && !lost_) {
        const uint64_t now = Now();
        if (now >= until || Block(static_cast<int>(until - now))) break;
    }
}

}  // namespace win::backend::wayland
