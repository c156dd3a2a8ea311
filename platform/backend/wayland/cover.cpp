// Saver mode, in three steps that Open takes in this order: the desktop picture is read from
// every output (screencopy, where the compositor offers it; else the saver starts from black),
// the lock is taken when one is wanted, and only then is each output covered. A lock is the
// session lock where the compositor offers it (from `locked` on, the compositor shows nothing of
// the session and gives no other client input, even if we die; the covers are its lock
// surfaces), else the wlr input inhibitor under overlay layer surfaces that take the keyboard.
// Nothing is covered unless the steps before succeeded. Outputs that come during the run get
// covers of the same kind.
#include "platform/backend/wayland/internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "input-inhibitor-client.h"
#include "layer-shell-client.h"
#include "screencopy-client.h"
#include "session-lock-client.h"

namespace win::backend::wayland {

namespace {

constexpr int kCaptureLimitMs = 2000;
constexpr int kCoverLimitMs = 3000;
// How long the compositor may take to say `locked` (it first shows a locked frame on every output).
constexpr int kLockLimitMs = 5000;
constexpr int kMaxSide = 16384;

// One output's picture on its way from the compositor.
struct Capture {
    Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool done = false, ok = false;

    ~Capture() {
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
    }
};

bool Readable(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

void OnCaptureBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                     uint32_t stride) {
    auto* c = static_cast<Capture*>(data);
    if (c->buffer || c->done) return;
    if (!Readable(format) || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || stride < width * 4 ||
        stride > width * 4 + 4096) {
        c->done = true;
        return;
    }
    c->format = format, c->width = width, c->height = height, c->stride = stride;
    c->bytes = static_cast<size_t>(stride) * height;
    int fd = CreateShmFile(c->bytes);
    if (fd < 0) {
        c->done = true;
        return;
    }
    void* map = mmap(nullptr, c->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        c->done = true;
        return;
    }
    c->pixels = map;
    wl_shm_pool* pool = wl_shm_create_pool(c->shm, fd, static_cast<int32_t>(c->bytes));
    c->buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                          static_cast<int32_t>(stride), format);
    wl_shm_pool_destroy(pool);
    close(fd);
    zwlr_screencopy_frame_v1_copy(frame, c->buffer);
}

void OnCaptureFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<Capture*>(data)->flags = flags; }

void OnCaptureReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    auto* c = static_cast<Capture*>(data);
    c->done = true, c->ok = c->buffer != nullptr;
}

void OnCaptureFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->done = true; }
void OnCaptureDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnCaptureDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void OnCaptureBufferDone(void*, zwlr_screencopy_frame_v1*) {}

const zwlr_screencopy_frame_v1_listener kCaptureListener = {OnCaptureBuffer, OnCaptureFlags,  OnCaptureReady,
                                                             OnCaptureFailed, OnCaptureDamage, OnCaptureDmabuf,
                                                             OnCaptureBufferDone};

void OnCoverConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    auto* c = static_cast<OutputCover*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    const int w = width ? static_cast<int>(std::min<uint32_t>(width, kMaxSide)) : c->output->width;
    const int h = height ? static_cast<int>(std::min<uint32_t>(height, kMaxSide)) : c->output->height;
    RECT r{c->view.rect.left, c->view.rect.top, static_cast<int16_t>(c->view.rect.left + w),
           static_cast<int16_t>(c->view.rect.top + h)};
    if (!c->view.configured || r.right != c->view.rect.right || r.bottom != c->view.rect.bottom) c->view.Resize(r);
    c->view.configured = true;
    c->view.Draw();
}

// The output went away: its cover stays, unshown, until the run ends.
void OnCoverClosed(void* data, zwlr_layer_surface_v1*) { static_cast<OutputCover*>(data)->view.configured = false; }

const zwlr_layer_surface_v1_listener kCoverListener = {OnCoverConfigure, OnCoverClosed};

// A lock surface must be exactly the size it is given.
void OnLockSurfaceConfigure(void* data, ext_session_lock_surface_v1* surface, uint32_t serial, uint32_t width,
                            uint32_t height) {
    auto* c = static_cast<OutputCover*>(data);
    ext_session_lock_surface_v1_ack_configure(surface, serial);
    const int w = static_cast<int>(std::min<uint32_t>(width ? width : static_cast<uint32_t>(c->output->width), kMaxSide));
    const int h = static_cast<int>(std::min<uint32_t>(height ? height : static_cast<uint32_t>(c->output->height), kMaxSide));
    RECT r{c->view.rect.left, c->view.rect.top, static_cast<int16_t>(c->view.rect.left + w),
           static_cast<int16_t>(c->view.rect.top + h)};
    if (!c->view.configured || r.right != c->view.rect.right || r.bottom != c->view.rect.bottom) c->view.Resize(r);
    c->view.configured = true;
    c->view.Draw();
}

const ext_session_lock_surface_v1_listener kLockSurfaceListener = {OnLockSurfaceConfigure};

void OnLocked(void* data, ext_session_lock_v1*) { static_cast<WaylandBackend*>(data)->SessionLocked(); }
void OnLockFinished(void* data, ext_session_lock_v1*) { static_cast<WaylandBackend*>(data)->SessionLockFinished(); }
const ext_session_lock_v1_listener kLockListener = {OnLocked, OnLockFinished};

// Where output `o` lies on the screen whose top left is (originX, originY), in 16-bit coordinates.
RECT ScreenRectOf(const Output& o, int originX, int originY) {
    auto c = [](long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); };
    const long left = long{o.x} - originX, top = long{o.y} - originY;
    return RECT{c(left), c(top), c(left + o.width), c(top + o.height)};
}

}  // namespace

// The desktop is read before anything of ours is on the screen.
void WaylandBackend::CaptureDesktop() {
    CaptureOutputs();
    if (desktop_) PlacePicture(*desktop_);
    desktop_.reset();  // a screen of memory that the screen holds now
}

void WaylandBackend::CaptureOutputs() {
    if (!screencopy_) return;  // documented: the saver then starts from black
    std::vector<std::unique_ptr<Capture>> captures;
    for (auto& o : outputs_) {
        if (o->width <= 0 || o->height <= 0) continue;
        auto c = std::make_unique<Capture>();
        c->output = o.get();
        c->shm = shm_;
        c->frame = zwlr_screencopy_manager_v1_capture_output(screencopy_, 0, o->output);
        zwlr_screencopy_frame_v1_add_listener(c->frame, &kCaptureListener, c.get());
        captures.push_back(std::move(c));
    }
    const uint64_t until = Now() + kCaptureLimitMs;
    auto pending = [&] {
        return std::any_of(captures.begin(), captures.end(), [](const auto& c) { return !c->done; });
    };
    while (pending() && !lost_) {
        const uint64_t now = Now();
        if (now >= until || Block(static_cast<int>(until - now))) break;
    }
    for (const auto& c : captures) {
        if (!c->ok) continue;
        const bool swap = c->format == WL_SHM_FORMAT_XBGR8888 || c->format == WL_SHM_FORMAT_ABGR8888;
        const bool flip = c->flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        const int left = c->output->x - originX_, top = c->output->y - originY_;
        for (uint32_t y = 0; y < c->height; ++y) {
            const int sy = top + static_cast<int>(y);
            if (sy < 0 || sy >= screen_.height) continue;
            const uint32_t srcRow = flip ? c->height - 1 - y : y;
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) +
                                                              static_cast<size_t>(srcRow) * c->stride);
            for (uint32_t x = 0; x < c->width; ++x) {
                const int sx = left + static_cast<int>(x);
                if (sx < 0 || sx >= screen_.width) continue;
                uint32_t p = in[x];
                if (swap) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
                screen_.row(sy)[sx] = p & 0xFFFFFF;
            }
        }
    }
}

// Without protection the overlay's exclusive keyboard is all the lock there is; the session lock
// serves it only where the compositor has no layer shell.
bool WaylandBackend::Lock(std::string& error) {
    if (useSessionLock_) return LockSession(error);
    if (!wantLock_) return true;
    return Inhibit(error);
}

bool WaylandBackend::LockSession(std::string& error) {
    sessionLock_ = ext_session_lock_manager_v1_lock(lockManager_);
    ext_session_lock_v1_add_listener(sessionLock_, &kLockListener, this);
    // A signal meanwhile does not cut the wait short (the run sees it once it has begun): a lock
    // let go of before the answer could cross a `locked` on its way, and a lock request that the
    // compositor has granted and we then destroy leaves the session locked with no one to open it.
    const uint64_t until = Now() + kLockLimitMs;
    while (!sessionLocked_ && !lockFinished_ && !lost_ && Now() < until) Block(static_cast<int>(until - Now()));
    if (lost_) {
        error = "the Wayland compositor refused the session lock; nothing was covered";
        sessionLock_ = nullptr;  // gone with the connection
        return false;
    }
    if (sessionLocked_ && !lockFinished_) return true;
    // Refused (another locker holds the session, say) or no answer: let go of the request.
    error = lockFinished_ ? "the Wayland compositor refused the session lock (another screen locker holds it?); "
                            "nothing was covered"
                          : "the Wayland compositor did not lock the session in time; nothing was covered";
    ext_session_lock_v1_destroy(sessionLock_);
    sessionLock_ = nullptr;
    Roundtrip();
    return false;
}

// `finished` before `locked` is a refusal, which LockSession reports. After it the compositor has
// ended the lock on its own (it may have ways of its own to unlock): nothing of ours holds the
// session any more, so the run cannot go on as a lock.
void WaylandBackend::SessionLockFinished() {
    lockFinished_ = true;
    if (sessionLocked_ && !opening_) {
        std::fputs("korvane-bitmap6: the Wayland compositor ended the session lock\n", stderr);
        std::_Exit(1);
    }
}

bool WaylandBackend::Inhibit(std::string& error) {
    if (!inhibitManager_) {
        error = "password protection is on, but the Wayland compositor offers no session lock or input inhibitor "
                "to lock with; nothing was covered";
        return false;
    }
    inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager_);
    if (!Roundtrip() || lost_) {
        const wl_interface* where = nullptr;
        uint32_t code = wl_display_get_protocol_error(display_, &where, nullptr);
        if (where == &zwlr_input_inhibit_manager_v1_interface &&
            code == ZWLR_INPUT_INHIBIT_MANAGER_V1_ERROR_ALREADY_INHIBITED)
            error = "another program (a screen locker?) holds the compositor's input inhibitor; nothing was covered";
        else
            error = "the Wayland compositor refused the input inhibitor; nothing was covered";
        inhibitor_ = nullptr;  // gone with the connection
        return false;
    }
    return true;
}

// The session is given back only here, and we wait until the compositor has it: a program that
// ends right after must not leave the session locked by a dead client.
void WaylandBackend::Unlock() {
    if (sessionLock_) {
        if (sessionLocked_ && !lockFinished_) ext_session_lock_v1_unlock_and_destroy(sessionLock_);
        else ext_session_lock_v1_destroy(sessionLock_);
        sessionLock_ = nullptr;
        sessionLocked_ = false;
        Roundtrip();
    }
    if (!inhibitor_) return;
    zwlr_input_inhibitor_v1_destroy(inhibitor_);
    inhibitor_ = nullptr;
    wl_display_flush(display_);
}

bool WaylandBackend::CoverOutput(Output& o) {
    if (o.width <= 0 || o.height <= 0) return false;
    for (const auto& c : covers_)
        if (c->output == &o) return true;
    auto c = std::make_unique<OutputCover>();
    c->output = &o;
    c->view.owner = this;
    c->view.rect = ScreenRectOf(o, originX_, originY_);
    c->view.surface = wl_compositor_create_surface(compositor_);
    if (useSessionLock_) {
        // The compositor configures a lock surface unasked; nothing may be committed before.
        c->lockSurface = ext_session_lock_v1_get_lock_surface(sessionLock_, c->view.surface, o.output);
        ext_session_lock_surface_v1_add_listener(c->lockSurface, &kLockSurfaceListener, c.get());
    } else {
        c->layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, c->view.surface, o.output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "korvane-bitmap6");
        zwlr_layer_surface_v1_add_listener(c->layer, &kCoverListener, c.get());
        zwlr_layer_surface_v1_set_anchor(c->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over panels too: no other surface's exclusive zone moves it.
        zwlr_layer_surface_v1_set_exclusive_zone(c->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(c->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(c->view.surface);
    }
    covers_.push_back(std::move(c));
    return true;
}

void WaylandBackend::DestroyCover(OutputCover& c) {
    if (pointerView_ == &c.view) pointerView_ = nullptr;
    if (keyboardView_ == &c.view) keyboardView_ = nullptr;
    if (c.layer) zwlr_layer_surface_v1_destroy(c.layer);
    if (c.lockSurface) ext_session_lock_surface_v1_destroy(c.lockSurface);
    c.layer = nullptr, c.lockSurface = nullptr;
    c.view.Destroy();
}

// An output that came during the run is covered as soon as its place is known; the screen keeps
// the size it had at the start, so what lies beyond it shows black.
void WaylandBackend::OutputDone(Output& o) {
    if (!covering_) return;
    for (auto& c : covers_) {
        if (c->output != &o) continue;
        const RECT want = ScreenRectOf(o, originX_, originY_);
        if (want.left != c->view.rect.left || want.top != c->view.rect.top) {
            const RECT& r = c->view.rect;
            c->view.Resize(RECT{want.left, want.top, static_cast<int16_t>(want.left + (r.right - r.left)),
                                static_cast<int16_t>(want.top + (r.bottom - r.top))});
            c->view.Draw();
        }
        return;
    }
    if (CoverOutput(o)) wl_display_flush(display_);
}

bool WaylandBackend::Cover(std::string& error) {
    // The saver hides the pointer over its covers: it vanishes with the desktop.
    pointerHidden_ = true;
    covering_ = true;
    for (auto& o : outputs_) CoverOutput(*o);
    if (covers_.empty()) {
        error = "the Wayland compositor names no output to cover";
        return false;
    }
    // Back from here once every cover has been configured and its first picture committed.
    BlockUntil(kCoverLimitMs, [this] {
        return std::none_of(covers_.begin(), covers_.end(), [](const auto& c) { return !c->view.configured; });
    });
    if (lost_) {
        error = "the Wayland compositor refused the cover";
        return false;
    }
    if (useSessionLock_ && lockFinished_) {
        error = "the Wayland compositor ended the session lock";
        return false;
    }
    BringPointer();
    wl_display_flush(display_);
    return true;
}

// sway 1.10 looks for the surface under a resting pointer when an overlay maps, but before the
// new one counts, and not at all when a lock surface maps: the pointer's enter then waits for its
// next event, its arrow shows over the cover meanwhile, and over an overlay the first click,
// which brings that enter, is lost. An overlay that maps after our covers makes it look again
// and find them (under the session lock too, which shows no overlay); it is a transparent pixel
// that takes no input and is gone again at once.
void WaylandBackend::BringPointer() {
    if (!layerShell_ || pointerSeen_ || !wlPointer_ || covers_.empty()) return;
    Output* output = covers_.front()->output;
    const int fd = CreateShmFile(4);
    if (fd < 0) return;
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, 4);
    close(fd);
    wl_buffer* pixel = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888);  // zero: clear
    wl_shm_pool_destroy(pool);
    wl_surface* surface = wl_compositor_create_surface(compositor_);
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell_, surface, output->output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "korvane-bitmap6");
    struct Answer {
        wl_surface* surface;
        wl_buffer* pixel;
        bool configured = false;
    } answer{surface, pixel};
    static const zwlr_layer_surface_v1_listener listener = {
        [](void* data, zwlr_layer_surface_v1* l, uint32_t serial, uint32_t, uint32_t) {
            auto* a = static_cast<Answer*>(data);
            zwlr_layer_surface_v1_ack_configure(l, serial);
            if (a->configured) return;
            a->configured = true;
            wl_surface_attach(a->surface, a->pixel, 0, 0);
            wl_surface_damage_buffer(a->surface, 0, 0, 1, 1);
            wl_surface_commit(a->surface);
        },
        [](void*, zwlr_layer_surface_v1*) {}};
    zwlr_layer_surface_v1_add_listener(layer, &listener, &answer);
    zwlr_layer_surface_v1_set_size(layer, 1, 1);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    wl_surface_commit(surface);
    BlockUntil(kCoverLimitMs, [&answer] { return answer.configured; });
    if (!lost_) Roundtrip();  // the map, and the enter it brings, have come back
    zwlr_layer_surface_v1_destroy(layer);
    wl_surface_destroy(surface);
    wl_buffer_destroy(pixel);
}

void WaylandBackend::Uncover() {
    covering_ = false;
    for (auto& c : covers_) DestroyCover(*c);
    covers_.clear();
    pointerView_ = keyboardView_ = nullptr;
}

}  // namespace win::backend::wayland
