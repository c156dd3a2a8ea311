// The connection: the compositor's globals, the outputs that make up the screen, the clock,
// waiting on the display and the signal pipe, the pointer's image, and the tidy-up.
#include "platform/backend/wayland/connection.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fractional-scale-client.h"
#include "input-inhibitor-client.h"
#include "layer-shell-client.h"
#include "platform/backend/relayed/relay.h"
#include "platform/kernel/monotonic.h"
#include "platform/kernel/signals.h"
#include "screencopy-client.h"
#include "session-lock-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-client.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"
#include "platform/messages.h"

namespace win::backend::wayland {

namespace {

// Surfaces tell their preferred buffer scale from version 6 on, where the client library knows it.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr uint32_t kCompositorVersion = 6;
#else
constexpr uint32_t kCompositorVersion = 4;
#endif
// Configure mode on a compositor that names no output size yet.
constexpr int kDefaultWidth = 1024, kDefaultHeight = 768;
// The largest screen taken (four 7680 x 4320 outputs), as the drawing layer's bitmaps: a
// compositor that names absurd output sizes must not make us map gigabytes.
constexpr size_t kMaxScreenPixels = 132710400;
// How long the compositor may take to answer at start (globals, capture, the first configure).
constexpr int kStartLimitMs = 3000;

// libwayland's own messages (a protocol error it saw) would be a second line beside ours.
void QuietLog(const char*, va_list) {}

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

template <typename T>
T* BindAs(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t have, uint32_t want) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(have, want)));
}

// For tests: the globals whose interfaces KORVANE_WAYLAND_IGNORE names (separated by spaces or
// commas) are left unbound, as if the compositor did not offer them, so that what the saver does
// on other desktops can be tried on this one. It can only take away: a protected run that finds no
// lock left refuses.
bool Ignored(std::string_view interface) {
    const char* list = std::getenv("KORVANE_WAYLAND_IGNORE");
    for (std::string_view rest = list ? list : ""; !rest.empty();) {
        const size_t end = std::min(rest.find_first_of(" ,"), rest.size());
        if (rest.substr(0, end) == interface) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

}  // namespace

// The registry's and the outputs' listeners.
struct Registry {
    static void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
        static_cast<Connection*>(data)->Bind(name, interface, version);
    }
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
        static_cast<Connection*>(data)->RemoveGlobal(name);
    }

    static void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t transform) {
        auto* o = static_cast<Output*>(data);
        if (!o->xdgOutput) o->x = x, o->y = y;
        o->transform = transform;
    }
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* o = static_cast<Output*>(data);
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        o->modeWidth = std::clamp(width, 0, 16384), o->modeHeight = std::clamp(height, 0, 16384);
        if (!o->xdgOutput) o->width = width, o->height = height;
    }
    static void Done(void* data) {
        auto* o = static_cast<Output*>(data);
        if (o->owner->session_) o->owner->session_->OutputDone(*o);
    }
    static void OutputDone(void* data, wl_output*) { Done(data); }
    static void Scale(void* data, wl_output*, int32_t factor) {
        static_cast<Output*>(data)->scale = std::clamp(factor, 1, 8);
    }
    static void Text(void*, wl_output*, const char*) {}

    static void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* o = static_cast<Output*>(data);
        o->x = x, o->y = y;
    }
    static void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto* o = static_cast<Output*>(data);
        if (width > 0 && height > 0) o->width = width, o->height = height;
    }
    static void XdgOutputDone(void* data, zxdg_output_v1*) { Done(data); }
    static void XdgText(void*, zxdg_output_v1*, const char*) {}
};

namespace {

const wl_registry_listener kRegistryListener = {Registry::Global, Registry::GlobalRemove};
const wl_output_listener kOutputListener = {Registry::Geometry, Registry::Mode, Registry::OutputDone,
                                            Registry::Scale,    Registry::Text, Registry::Text};
const zxdg_output_v1_listener kXdgOutputListener = {Registry::LogicalPosition, Registry::LogicalSize,
                                                     Registry::XdgOutputDone, Registry::XdgText, Registry::XdgText};

}  // namespace

Connection::~Connection() {
    FreePixels();
    if (!display_) return;
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (xkbState_) xkb_state_unref(xkbState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool Connection::Open(const std::string& programName, bool devicePixels, std::string& error) {
    programName_ = programName;
    devicePixels_ = devicePixels;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    wl_log_set_handler_client(QuietLog);
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        error = Fill(Tr("cannot connect to the Wayland compositor '{1}'"), {name && *name ? name : "wayland-0"});
        return false;
    }
    startMs_ = MonotonicMs();
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs and the seat tell of themselves.
    if (!Roundtrip() || !Roundtrip()) {
        error = Tr("the Wayland compositor did not answer");
        return false;
    }
    if (!g_.compositor || !g_.shm) {
        error = Tr("the Wayland compositor offers no wl_compositor or wl_shm");
        return false;
    }
    ComputeScreen();
    // The theme's files take some tens of milliseconds to read. Read on the first enter, in the
    // middle of a lock, that is long enough for a client flooding the seat to fill the
    // compositor's buffer for us, and a full buffer ends the connection: the locker reads them now.
    if (devicePixels_) cursorTheme_ = wl_cursor_theme_load(nullptr, 24, g_.shm);
    return MakePixels(error);
}

bool Connection::MakePixels(std::string& error) {
    const size_t count = static_cast<size_t>(screen_.width) * screen_.height;
    if (count > kMaxScreenPixels) {
        error = Fill(Tr("the outputs are too large together ({1} x {2} pixels)"),
                     {std::to_string(screen_.width), std::to_string(screen_.height)});
        return false;
    }
    FreePixels();
    screen_.stride = screen_.width;
    if (!devicePixels_) {
        pixels_ = PixelMemory(count);
        screen_.pixels = pixels_.data();
        if (!screen_.pixels) error = Tr("not enough memory for the screen");
        return screen_.pixels != nullptr;
    }
    // The memory file the locker's saver process draws into, and the pool of the covers'
    // buffers: each is a window on it, so a present is only attach, damage and commit.
    screenFd_ = relay::MakeScreen(screen_.width, screen_.height, mapped_, error);
    if (screenFd_ < 0) return false;
    mappedBytes_ = relay::ScreenFileBytes(screen_.width, screen_.height);
    pool_ = wl_shm_create_pool(g_.shm, screenFd_, static_cast<int32_t>(mappedBytes_));
    screen_.pixels = mapped_;
    return true;
}

void Connection::FreePixels() {
    if (pool_) wl_shm_pool_destroy(pool_);
    pool_ = nullptr;
    if (mapped_) munmap(mapped_, mappedBytes_);
    mapped_ = nullptr;
    if (screenFd_ >= 0) close(screenFd_);
    screenFd_ = -1;
    pixels_ = PixelMemory();
    screen_.pixels = nullptr;
}

bool Connection::RemakeScreen() {
    if (!followLayout_ || !devicePixels_) return false;
    const Surface was = screen_;
    const int wasX = originX_, wasY = originY_;
    const double wasPpp = pixelsPerPoint_;
    ComputeScreen();
    if (screen_.width == was.width && screen_.height == was.height && originX_ == wasX && originY_ == wasY &&
        pixelsPerPoint_ == wasPpp)
        return false;
    // The old file stays until the new one is had: a screen that cannot grow keeps showing.
    const int oldFd = screenFd_;
    uint32_t* oldMap = mapped_;
    const size_t oldBytes = mappedBytes_;
    wl_shm_pool* oldPool = pool_;
    screenFd_ = -1, mapped_ = nullptr, pool_ = nullptr;
    std::string error;
    if (!MakePixels(error)) {
        screen_ = was, originX_ = wasX, originY_ = wasY, pixelsPerPoint_ = wasPpp;
        screenFd_ = oldFd, mapped_ = oldMap, mappedBytes_ = oldBytes, pool_ = oldPool;
        return false;
    }
    wl_shm_pool_destroy(oldPool);
    munmap(oldMap, oldBytes);
    close(oldFd);
    ++generation_;
    return true;
}

void Connection::ConnectionLost() const {
    // The compositor drops our surfaces and the inhibitor with the connection.
    std::fprintf(stderr, "%s: %s\n", programName_.c_str(), Tr("lost the connection to the Wayland compositor"));
    std::_Exit(1);
}

void Connection::Bind(uint32_t name, const char* interface, uint32_t version) {
    if (Ignored(interface)) return;
    std::string_view i = interface;
    if (i == wl_compositor_interface.name) g_.compositor = BindAs<wl_compositor>(registry_, name, &wl_compositor_interface, version, kCompositorVersion);
    else if (i == wl_subcompositor_interface.name) g_.subcompositor = BindAs<wl_subcompositor>(registry_, name, &wl_subcompositor_interface, version, 1);
    else if (i == wl_shm_interface.name) g_.shm = BindAs<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
    else if (i == wl_seat_interface.name && !seat_) BindSeat(name, version);
    else if (i == wl_output_interface.name) AddOutput(name, version);
    else if (i == xdg_wm_base_interface.name) {
        g_.wmBase = BindAs<xdg_wm_base>(registry_, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(g_.wmBase, &kWmBaseListener, this);
    } else if (i == zxdg_output_manager_v1_interface.name) {
        g_.xdgOutputs = BindAs<zxdg_output_manager_v1>(registry_, name, &zxdg_output_manager_v1_interface, version, 2);
        for (auto& o : outputs_) WatchLayout(*o);
    } else if (i == zxdg_decoration_manager_v1_interface.name)
        g_.decorations = BindAs<zxdg_decoration_manager_v1>(registry_, name, &zxdg_decoration_manager_v1_interface, version, 1);
    else if (i == zwlr_layer_shell_v1_interface.name)
        g_.layerShell = BindAs<zwlr_layer_shell_v1>(registry_, name, &zwlr_layer_shell_v1_interface, version, 1);
    else if (i == zwlr_input_inhibit_manager_v1_interface.name)
        g_.inhibitManager = BindAs<zwlr_input_inhibit_manager_v1>(registry_, name, &zwlr_input_inhibit_manager_v1_interface, version, 1);
    else if (i == ext_session_lock_manager_v1_interface.name)
        g_.lockManager = BindAs<ext_session_lock_manager_v1>(registry_, name, &ext_session_lock_manager_v1_interface, version, 1);
    else if (i == wp_viewporter_interface.name)
        g_.viewporter = BindAs<wp_viewporter>(registry_, name, &wp_viewporter_interface, version, 1);
    else if (i == wp_fractional_scale_manager_v1_interface.name)
        g_.fractionalScale = BindAs<wp_fractional_scale_manager_v1>(registry_, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    else if (i == zwlr_screencopy_manager_v1_interface.name)
        g_.screencopy = BindAs<zwlr_screencopy_manager_v1>(registry_, name, &zwlr_screencopy_manager_v1_interface, version, 1);
}

void Connection::AddOutput(uint32_t name, uint32_t version) {
    auto o = std::make_unique<Output>();
    o->owner = this;
    o->name = name;
    o->output = BindAs<wl_output>(registry_, name, &wl_output_interface, version, 2);
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    WatchLayout(*o);
    outputs_.push_back(std::move(o));
}

void Connection::WatchLayout(Output& o) {
    if (!g_.xdgOutputs || o.xdgOutput) return;
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(g_.xdgOutputs, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &kXdgOutputListener, &o);
}

// An output unplugged during the run: the session lets go of what it had on it first.
void Connection::RemoveGlobal(uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        if ((*it)->name != name) continue;
        if (session_) session_->OutputGone(**it);
        if ((*it)->xdgOutput) zxdg_output_v1_destroy((*it)->xdgOutput);
        if (wl_output_get_version((*it)->output) >= 3) wl_output_release((*it)->output);
        else wl_output_destroy((*it)->output);
        outputs_.erase(it);
        return;
    }
}

// The screen is the bounding box of all outputs, its top left the leftmost and topmost output
// edges; each cover shows the part of it where its output lies.
void Connection::ComputeScreen() {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& o : outputs_) {
        if (o->width <= 0 || o->height <= 0) continue;
        left = std::min(left, o->x), top = std::min(top, o->y);
        right = std::max(right, o->x + o->width), bottom = std::max(bottom, o->y + o->height);
    }
    if (left == INT_MAX) {
        originX_ = originY_ = 0;
        pixelsPerPoint_ = 1;
        screen_.width = kDefaultWidth, screen_.height = kDefaultHeight;
        return;
    }
    // In device pixels the layout is spread by the largest ratio of them: outputs of different
    // scales never overlap on the screen, and each has all of its own pixels.
    originX_ = left, originY_ = top;
    pixelsPerPoint_ = 1;
    for (const auto& o : outputs_)
        if (o->width > 0 && o->height > 0) pixelsPerPoint_ = std::max(pixelsPerPoint_, PixelsPerPoint(*o));
    int width = 0, height = 0;
    for (const auto& o : outputs_) {
        if (o->width <= 0 || o->height <= 0) continue;
        const RECT r = ScreenRectOf(*o);
        width = std::max<int>(width, r.right), height = std::max<int>(height, r.bottom);
    }
    // Coordinates are 16-bit: a layout wider than that is cut.
    screen_.width = std::clamp(width, 1, 16384);
    screen_.height = std::clamp(height, 1, 16384);
}

double Connection::PixelsPerPoint(const Output& o) const {
    if (!devicePixels_ || o.width <= 0 || o.height <= 0) return 1;
    double ratio = o.scale;
    if (o.preferred120 > 0) ratio = o.preferred120 / 120.0;
    else if (o.modeWidth > 0) ratio = static_cast<double>(o.transform & 1 ? o.modeHeight : o.modeWidth) / o.width;
    ratio = std::clamp(ratio, 0.25, 8.0);
    // Without the viewporter a surface is scaled by whole numbers only.
    return g_.viewporter ? ratio : std::max(1.0, std::round(ratio));
}

void Connection::DeviceSize(const Output& o, int& width, int& height) const {
    const double ppp = PixelsPerPoint(o);
    width = static_cast<int>(std::lround(o.width * ppp)), height = static_cast<int>(std::lround(o.height * ppp));
}

RECT Connection::ScreenRectOf(const Output& o) const {
    auto c = [](long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); };
    const long left = std::lround((long{o.x} - originX_) * pixelsPerPoint_);
    const long top = std::lround((long{o.y} - originY_) * pixelsPerPoint_);
    int width = 0, height = 0;
    DeviceSize(o, width, height);
    return RECT{c(left), c(top), c(left + width), c(top + height)};
}

// The screen is black from its making: only the picture's own rows are written (a small picture
// leaves the rest of a fresh screen's memory untouched).
void Connection::PlacePicture(const Picture& picture) {
    const int w = std::clamp(picture.width, 0, screen_.width), h = std::clamp(picture.height, 0, screen_.height);
    for (int y = 0; y < h; ++y)
        std::memcpy(screen_.row(y), picture.pixels.data() + static_cast<size_t>(y) * picture.width, static_cast<size_t>(w) * 4);
}

POINT Connection::Clipped(int x, int y) const {
    return POINT{static_cast<int16_t>(std::clamp(x, 0, std::max(screen_.width - 1, 0))),
                 static_cast<int16_t>(std::clamp(y, 0, std::max(screen_.height - 1, 0)))};
}

View* Connection::FindView(wl_surface* surface) const {
    if (!surface) return nullptr;
    for (View* v : views_)
        if (v->surface == surface) return v;
    return nullptr;
}

void Connection::Forget(View* view) {
    if (pointerView_ == view) pointerView_ = nullptr;
    if (keyboardView_ == view) keyboardView_ = nullptr;
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

uint64_t Connection::Now() const { return MonotonicMs() - startMs_; }

void Connection::Dispatch() {
    if (lost_) return;
    if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_)) {
        if (!starting_) ConnectionLost();
        lost_ = true;
        return;
    }
    if (session_) session_->Settle();
    // Focus that left one of our surfaces without coming to another has gone to another program.
    if (focusLost_) {
        focusLost_ = false;
        const bool ours = session_->KeyboardDecidesFocus() ? keyboardView_ != nullptr : session_->Active();
        if (!ours && haveFocus_) {
            haveFocus_ = false;
            Event ev;
            ev.type = EventType::Deactivate;
            Push(ev);
        }
    }
}

void Connection::FocusIn() {
    if (haveFocus_) return;
    haveFocus_ = true;
    Event ev;
    ev.type = EventType::Activate;
    Push(ev);
}

bool Connection::Roundtrip() {
    bool done = false;
    wl_callback* cb = wl_display_sync(display_);
    static const wl_callback_listener listener = {[](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(cb, &listener, &done);
    BlockUntil(kStartLimitMs, [&done] { return done; });
    wl_callback_destroy(cb);
    return done && !lost_;
}

void Connection::WakeOn(int fd) {
    if (fd < 0) wakeFds_.clear(), wakeSeen_.clear();
    else wakeFds_.push_back(fd), wakeSeen_.push_back(0);
}

bool Connection::WokeFor(int fd) const {
    for (size_t i = 0; i < wakeFds_.size(); ++i)
        if (wakeFds_[i] == fd && wakeSeen_[i]) return true;
    return false;
}

// The output under the pointer, else the first one (the topmost, then leftmost: compositors name
// their outputs in no fixed order), as far as it lies on the screen.
RECT Connection::DialogArea(const Output** output) const {
    const RECT screen{0, 0, static_cast<int16_t>(screen_.width), static_cast<int16_t>(screen_.height)};
    const POINT p = pointer_;
    std::optional<RECT> first;
    const Output* firstOutput = nullptr;
    for (const auto& o : outputs_) {
        if (o->width <= 0 || o->height <= 0) continue;
        const RECT s = ScreenRectOf(*o);
        const RECT r{std::max<int16_t>(s.left, 0), std::max<int16_t>(s.top, 0), std::min(s.right, screen.right),
                     std::min(s.bottom, screen.bottom)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        if (pointerSeen_ && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            if (output) *output = o.get();
            return r;
        }
        if (!first || r.top < first->top || (r.top == first->top && r.left < first->left)) first = r, firstOutput = o.get();
    }
    if (output) *output = firstOutput;
    return first.value_or(RECT{});
}

// The dialog's font at the pixels per point of the output it stands on: as large to the eye on
// an output at scale 2 as on one at scale 1.
int Connection::Dpi() const {
    const Output* output = nullptr;
    DialogArea(&output);
    return output ? static_cast<int>(std::lround(96 * PixelsPerPoint(*output))) : 96;
}

bool Connection::Block(int timeoutMs, bool wakes) {
    while (!lost_ && wl_display_prepare_read(display_) != 0) Dispatch();
    if (lost_) return false;
    int flushed = wl_display_flush(display_);
    if (flushed < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        if (!starting_) ConnectionLost();
        lost_ = true;
        return false;
    }
    const int signalFd = signals::Fd();
    // The display, the signal pipe (-1, which poll passes over, when there is none), then the
    // wake-ups; the list's room is kept from one wait to the next.
    std::vector<pollfd>& fds = pollFds_;
    fds.clear();
    fds.push_back({wl_display_get_fd(display_), static_cast<short>(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0});
    fds.push_back({signalFd, POLLIN, 0});
    if (wakes)
        for (int fd : wakeFds_) fds.push_back({fd, POLLIN, 0});
    int n = poll(fds.data(), fds.size(), timeoutMs);
    // Readable, hung up, or closed under us (POLLNVAL): the locker has something to look at.
    for (size_t i = 2; n > 0 && i < fds.size(); ++i)
        if (fds[i].revents) woken_ = true, wakeSeen_[i - 2] = 1;
    if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) {
            if (!starting_) ConnectionLost();
            lost_ = true;
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    Dispatch();
    return n > 0 && signalFd >= 0 && (fds[1].revents & POLLIN) && signals::Take();
}

void Connection::ReadAhead() {
    takenSinceRead_ = 0;
    for (int i = 0; i < kReadsAhead && !lost_; ++i) {
        if (wl_display_prepare_read(display_) != 0) {
            Dispatch();
            continue;
        }
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) {
            wl_display_cancel_read(display_);
            return;
        }
        if (wl_display_read_events(display_) < 0) {
            if (!starting_) ConnectionLost();
            lost_ = true;
            return;
        }
        Dispatch();
    }
}

bool Connection::Wait(Event& ev, uint64_t deadline) {
    starting_ = false;  // the run has begun
    // WokeFor tells of this wait alone: it reports a wake the moment it happens.
    std::fill(wakeSeen_.begin(), wakeSeen_.end(), 0);
    for (;;) {
        Dispatch();
        DueRepeat();
        if (!ready_.Empty() && ++takenSinceRead_ >= kReadAheadEvery) ReadAhead();
        if (!ready_.Empty()) {
            ev = ready_.Front();
            ready_.Pop();
            waitedGeneration_ = generation_;
            return true;
        }
        if (generation_ != waitedGeneration_) {
            waitedGeneration_ = generation_;
            return false;
        }
        // Looked at before the deadline: a saver whose ticks run late never blocks, yet must stop.
        if (signals::Take()) {
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        const uint64_t now = Now();
        if (deadline != kNoDeadline && now >= deadline) return false;
        uint64_t until = deadline;
        if (repeatKey_) until = std::min(until, repeatAt_);
        int timeout = until == kNoDeadline ? -1 : static_cast<int>(std::min<uint64_t>(until > now ? until - now : 0, 1u << 30));
        woken_ = false;
        if (Block(timeout, true)) {
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        if (woken_) {
            // What the wait brought along from the display comes with the next wait.
            Dispatch();
            return false;
        }
    }
}

void Connection::ShowPointer(bool show) {
    if (pointerHidden_ == !show) return;
    pointerHidden_ = !show;
    ApplyCursor();
    wl_display_flush(display_);
}

// The pointer's image over our surfaces: none while hidden, else the cursor theme's arrow.
void Connection::ApplyCursor() {
    if (!wlPointer_ || !pointerView_) return;
    if (pointerHidden_) {
        wl_pointer_set_cursor(wlPointer_, enterSerial_, nullptr, 0, 0);
        return;
    }
    if (!cursorTheme_) cursorTheme_ = wl_cursor_theme_load(nullptr, 24, g_.shm);
    wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (!cursor && cursorTheme_) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(g_.compositor);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(wlPointer_, enterSerial_, cursorSurface_, static_cast<int32_t>(image->hotspot_x),
                          static_cast<int32_t>(image->hotspot_y));
}

}  // namespace win::backend::wayland
