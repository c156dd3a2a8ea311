// The Wayland back end's parts: the connection, outputs and waiting (wayland.cpp), shared-memory
// views of the screen (view.cpp), seat input (input.cpp), the saver's capture, lock and cover
// (cover.cpp), configure mode's top-levels (toplevels.cpp).
#pragma once

#include <poll.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/pixel_memory.h"
#include "platform/backend/wayland/wayland.h"

struct wl_cursor_theme;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_toplevel_decoration_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_input_inhibit_manager_v1;
struct zwlr_input_inhibitor_v1;
struct zwlr_screencopy_manager_v1;
struct ext_session_lock_manager_v1;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;

namespace win::backend::wayland {

class WaylandBackend;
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
    WaylandBackend* owner = nullptr;
    wl_surface* surface = nullptr;
    RECT rect;                 // screen coordinates
    bool configured = false;   // the compositor has said it may show
    bool framePending = false;
    wl_callback* frame = nullptr;
    std::vector<RECT> damage;  // view coordinates, not yet committed
    ShmBuffer buffers[2];

    // Adds a changed screen area (any part of it outside the view is dropped).
    void Damage(const RECT& screenRect);
    void DamageAll();
    // Draws and commits what changed, when it may.
    void Draw();
    // A new place or size; everything is drawn again.
    void Resize(const RECT& screenRect);
    void Destroy();
};

// An output and where it lies in the compositor's layout (xdg-output's logical position and
// size where offered: wl_output's own position is not kept up by every compositor).
struct Output {
    WaylandBackend* owner = nullptr;
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

// A saver's cover on one output: an overlay layer surface, or a lock surface under the session
// lock.
struct OutputCover {
    View view;
    Output* output = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
};

// A configure-mode top-level window: an xdg toplevel, or for a menu a subsurface of its owner.
struct TopLevel {
    View view;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wl_subsurface* subsurface = nullptr;
    TopLevel* parent = nullptr;  // the window a menu hangs on
    HWND hwnd = 0;
    std::string title;
    bool activated = false;  // the compositor's focus, from the toplevel's configure
};

class WaylandBackend final : public Backend {
public:
    WaylandBackend() = default;
    ~WaylandBackend() override;

    bool Open(WaylandOptions options, std::string& error);

    Surface& Screen() override { return screen_; }
    void Present(const RECT* rects, size_t count) override;
    uint64_t Now() override;
    bool Wait(Event& ev, uint64_t deadline) override;
    void WakeOn(int fd) override;
    RECT DialogArea() override;
    void WarpPointer(POINT p) override;  // Wayland lets no client move the pointer: only ours moves
    void ShowPointer(bool show) override;
    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override;
    void TopLevelGone(HWND hwnd) override;
    // The covers or the toplevels show the screen, never the rest.
    bool ShowsBareScreen() override { return false; }

    // cover.cpp: the saver's steps (backend.h).
    void CaptureDesktop() override;
    bool Lock(std::string& error) override;
    bool Cover(std::string& error) override;
    void Uncover() override;
    void Unlock() override;

    // Used by the listeners.
    void Push(const Event& ev) { ready_.push_back(ev); }
    void PushMove(const Event& ev);
    void AddOutput(uint32_t name, uint32_t version);
    void WatchLayout(Output& o);
    // The compositor has told all it has to say of an output (again): an output that came while
    // covered gets its cover, one that moved has its cover's part of the screen follow.
    void OutputDone(Output& o);
    // The session lock's answers.
    void SessionLocked() { sessionLocked_ = true; }
    void SessionLockFinished();
    void Bind(uint32_t name, const char* interface, uint32_t version);
    void RemoveGlobal(uint32_t name);
    wl_shm* Shm() const { return shm_; }
    View* FindView(wl_surface* surface);
    POINT Clipped(int x, int y) const;
    void ApplyCursor();
    void CloseTopLevel(TopLevel* t);
    void StartRepeat(uint32_t keycode);
    // A key press (again, for a repeat) or release: key events and the typed byte.
    void KeyPress(uint32_t keycode);
    void KeyRelease(uint32_t keycode);
    void StopRepeat() { repeatKey_ = 0; }
    void FocusIn();
    void FocusOut() { focusLost_ = true; }
    // Saver mode follows the keyboard focus of the covers; configure mode the toplevels'
    // activated state, which does not come and go with keyboard devices.
    bool KeyboardDecidesFocus() const { return !covers_.empty(); }
    void ActivationChanged();

    // Input state the listeners share (input.cpp).
    wl_seat* seat_ = nullptr;
    wl_pointer* wlPointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    uint32_t enterSerial_ = 0;
    uint32_t buttonSerial_ = 0;
    int buttonsDown_ = 0;
    bool wheelInFrame_ = false;
    View* pointerView_ = nullptr;
    bool pointerSeen_ = false;  // an enter has told where the pointer is
    View* keyboardView_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    int repeatRate_ = 25, repeatDelay_ = 600;
    bool keyDown_[1024] = {};
    void Modifiers(Event& ev) const;

private:
    // wayland.cpp: waits on the display and the signal pipe until something arrives or
    // `timeoutMs` passes (-1: no limit). Returns true when the signal pipe fired.
    // With `wakes`, the descriptors of WakeOn are watched too: `woken_` tells they fired.
    bool Block(int timeoutMs, bool wakes = false);
    // Runs the listeners for everything already read; ends the program when the connection died.
    void Dispatch();
    bool Roundtrip();
    void ComputeScreen();
    void PlacePicture(const Picture& picture);
    void DueRepeat();

    void CaptureOutputs();
    // A cover on `o`, of the kind the run's lock calls for; false when none could be made.
    bool CoverOutput(Output& o);
    void DestroyCover(OutputCover& c);
    void BringPointer();
    bool LockSession(std::string& error);
    bool Inhibit(std::string& error);
    // Waits, up to `limitMs`, until `done` says so, the connection dies or a signal comes.
    template <typename Done>
    void BlockUntil(int limitMs, Done done);

    // toplevels.cpp
    TopLevel* Find(HWND hwnd);
    void CreateTopLevel(HWND hwnd, const TopLevelInfo& info);
    bool FreePlace(const RECT& wanted, HWND owner, RECT& place) const;

    void BindSeat(uint32_t name, uint32_t version);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    ext_session_lock_v1* sessionLock_ = nullptr;
    bool sessionLocked_ = false;    // the compositor has said `locked`
    bool lockFinished_ = false;     // it has said `finished`: the lock is refused or over
    bool useSessionLock_ = false;   // the covers are lock surfaces
    bool covering_ = false;         // between Cover and Uncover: new outputs get covers
    std::vector<int> wakeFds_;
    std::vector<struct pollfd> pollFds_;
    bool woken_ = false;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::unique_ptr<OutputCover>> covers_;
    std::map<HWND, std::unique_ptr<TopLevel>> topLevels_;
    int originX_ = 0, originY_ = 0;  // the compositor's position of screen pixel (0, 0)

    PixelMemory pixels_;
    Surface screen_;
    std::deque<Event> ready_;
    uint64_t startMs_ = 0;

    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    bool pointerHidden_ = false;

    uint32_t repeatKey_ = 0;  // xkb keycode held for repeating, 0: none
    uint64_t repeatAt_ = 0;
    bool haveFocus_ = false;
    bool focusLost_ = false;
    // Until the run's first wait (while it opens, locks and covers), a connection that dies (a
    // refused request) is reported as that step's error; afterwards it ends the program.
    bool opening_ = true;
    bool wantLock_ = false;  // password protection is on: Lock takes the inhibitor
    std::optional<Picture> desktop_;
    bool lost_ = false;
};

template <typename Done>
void WaylandBackend::BlockUntil(int limitMs, Done done) {
    const uint64_t until = Now() + static_cast<uint64_t>(limitMs);
    while (!done() && !lost_) {
        const uint64_t now = Now();
        if (now >= until || Block(static_cast<int>(until - now))) break;
    }
}

}  // namespace win::backend::wayland
