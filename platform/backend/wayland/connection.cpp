// The connection: the compositor's globals, the outputs that make up the screen, the clock,
// waiting on the display and the signal pipe, the pointer's image, and the tidy-up.
#include "platform/backend/wayland/connection.h"

#include <poll.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "input-inhibitor-client.h"
#include "layer-shell-client.h"
#include "platform/kernel/monotonic.h"
#include "platform/kernel/signals.h"
#include "screencopy-client.h"
#include "session-lock-client.h"
#include "xdg-decoration-client.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"

namespace win::backend::wayland {

namespace {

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
                         const char*, int32_t) {
        auto* o = static_cast<Output*>(data);
        if (!o->xdgOutput) o->x = x, o->y = y;
    }
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* o = static_cast<Output*>(data);
        if ((flags & WL_OUTPUT_MODE_CURRENT) && !o->xdgOutput) o->width = width, o->height = height;
    }
    static void Done(void* data) {
        auto* o = static_cast<Output*>(data);
        if (o->owner->session_) o->owner->session_->OutputDone(*o);
    }
    static void OutputDone(void* data, wl_output*) { Done(data); }
    static void Scale(void*, wl_output*, int32_t) {}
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
    if (!display_) return;
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (xkbState_) xkb_state_unref(xkbState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool Connection::Open(const std::string& programName, std::string& error) {
    programName_ = programName;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    wl_log_set_handler_client(QuietLog);
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        error = std::string("cannot connect to the Wayland compositor '") + (name && *name ? name : "wayland-0") + "'";
        return false;
    }
    startMs_ = MonotonicMs();
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs and the seat tell of themselves.
    if (!Roundtrip() || !Roundtrip()) {
        error = "the Wayland compositor did not answer";
        return false;
    }
    if (!g_.compositor || !g_.shm) {
        error = "the Wayland compositor offers no wl_compositor or wl_shm";
        return false;
    }
    ComputeScreen();
    const size_t count = static_cast<size_t>(screen_.width) * screen_.height;
    if (count > kMaxScreenPixels) {
        error = "the outputs are too large together (" + std::to_string(screen_.width) + " x " +
                std::to_string(screen_.height) + " pixels)";
        return false;
    }
    pixels_ = PixelMemory(count);
    if (!pixels_.data()) {
        error = "not enough memory for the screen";
        return false;
    }
    screen_.pixels = pixels_.data();
    screen_.stride = screen_.width;
    return true;
}

void Connection::ConnectionLost() const {
    // The compositor drops our surfaces and the inhibitor with the connection.
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", programName_.c_str());
    std::_Exit(1);
}

void Connection::Bind(uint32_t name, const char* interface, uint32_t version) {
    if (Ignored(interface)) return;
    std::string_view i = interface;
    if (i == wl_compositor_interface.name) g_.compositor = BindAs<wl_compositor>(registry_, name, &wl_compositor_interface, version, 4);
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
        screen_.width = kDefaultWidth, screen_.height = kDefaultHeight;
        return;
    }
    // Coordinates are 16-bit: a layout wider than that is cut.
    originX_ = left, originY_ = top;
    screen_.width = std::min(right - left, 16384);
    screen_.height = std::min(bottom - top, 16384);
}

RECT Connection::ScreenRectOf(const Output& o) const {
    auto c = [](long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); };
    const long left = long{o.x} - originX_, top = long{o.y} - originY_;
    return RECT{c(left), c(top), c(left + o.width), c(top + o.height)};
}

void Connection::PlacePicture(const Picture& picture) {
    for (int y = 0; y < screen_.height; ++y)
        for (int x = 0; x < screen_.width; ++x)
            screen_.row(y)[x] = (y < picture.height && x < picture.width)
                                    ? picture.pixels[static_cast<size_t>(y) * picture.width + x]
                                    : 0;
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
    if (fd < 0) wakeFds_.clear();
    else wakeFds_.push_back(fd);
}

// The output under the pointer, else the first one (the topmost, then leftmost: compositors name
// their outputs in no fixed order), as far as it lies on the screen.
RECT Connection::DialogArea() const {
    const RECT screen{0, 0, static_cast<int16_t>(screen_.width), static_cast<int16_t>(screen_.height)};
    const POINT p = pointer_;
    std::optional<RECT> first;
    for (const auto& o : outputs_) {
        if (o->width <= 0 || o->height <= 0) continue;
        const long left = std::max<long>(long{o->x} - originX_, 0), top = std::max<long>(long{o->y} - originY_, 0);
        const long right = std::min<long>(long{o->x} - originX_ + o->width, screen.right);
        const long bottom = std::min<long>(long{o->y} - originY_ + o->height, screen.bottom);
        if (left >= right || top >= bottom) continue;
        const RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                     static_cast<int16_t>(bottom)};
        if (pointerSeen_ && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return r;
        if (!first || r.top < first->top || (r.top == first->top && r.left < first->left)) first = r;
    }
    return first.value_or(RECT{});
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
        if (fds[i].revents) woken_ = true;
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

bool Connection::Wait(Event& ev, uint64_t deadline) {
    starting_ = false;  // the run has begun
    for (;;) {
        Dispatch();
        DueRepeat();
        if (!ready_.empty()) {
            ev = ready_.front();
            ready_.pop_front();
            return true;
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
