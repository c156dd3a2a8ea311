// The saver's covers and its lock (cover.h).
#include "platform/backend/wayland/cover.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fractional-scale-client.h"
#include "input-inhibitor-client.h"
#include "layer-shell-client.h"
#include "platform/backend/wayland/capture.h"
#include "session-lock-client.h"
#include "xdg-shell-client.h"
#include "platform/messages.h"

namespace win::backend::wayland {

namespace {

constexpr int kCoverLimitMs = 3000;
// How long the compositor may take to say `locked` (it first shows a locked frame on every output).
constexpr int kLockLimitMs = 5000;
// Keeps buffer sizes within the int32_t that wl_shm takes: the longest accepted stride, 16384 * 4
// + 4096 = 69632 bytes, times 16384 rows is 1140850688.
constexpr int kMaxSide = 16384;

// Where a cover shows the screen: at its output's place, as many screen pixels as the surface it
// was given has device pixels (the output's own size until the compositor has said).
RECT CoverRect(const OutputCover& c) {
    const Connection& connection = *c.view.owner;
    const RECT at = connection.ScreenRectOf(*c.output);
    if (c.view.surfaceWidth <= 0 || c.view.surfaceHeight <= 0) return at;
    const double ppp = connection.PixelsPerPoint(*c.output);
    const long w = std::lround(c.view.surfaceWidth * ppp), h = std::lround(c.view.surfaceHeight * ppp);
    return RECT{at.left, at.top, static_cast<int16_t>(std::min<long>(at.left + w, 32767)),
                static_cast<int16_t>(std::min<long>(at.top + h, 32767))};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The compositor has given the cover its size (again): it shows from now on, drawn in full at a
// new size.
void Configured(OutputCover& c, int w, int h) {
    View& v = c.view;
    v.surfaceWidth = w, v.surfaceHeight = h;
    const RECT r = CoverRect(c);
    if (!v.configured || !SameRect(r, v.rect)) v.Resize(r);
    v.configured = true;
    v.Draw();
}

// The scale the compositor would have the cover's buffers at: its output's from now on.
void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* c = static_cast<OutputCover*>(data);
    if (scale > 0 && scale <= 8 * 120) c->output->preferred120 = static_cast<int>(scale);
}
const wp_fractional_scale_v1_listener kFractionalListener = {OnPreferredScale};

#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
void OnSurfaceOutput(void*, wl_surface*, wl_output*) {}
void OnPreferredBufferScale(void* data, wl_surface*, int32_t factor) {
    auto* c = static_cast<OutputCover*>(data);
    if (factor >= 1 && factor <= 8) c->output->preferred120 = factor * 120;
}
void OnPreferredTransform(void*, wl_surface*, uint32_t) {}
const wl_surface_listener kSurfaceListener = {OnSurfaceOutput, OnSurfaceOutput, OnPreferredBufferScale,
                                              OnPreferredTransform};
#endif

void OnCoverConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    auto* c = static_cast<OutputCover*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    const int w = width ? static_cast<int>(std::min<uint32_t>(width, kMaxSide)) : c->output->width;
    const int h = height ? static_cast<int>(std::min<uint32_t>(height, kMaxSide)) : c->output->height;
    Configured(*c, w, h);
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
    Configured(*c, w, h);
}

const ext_session_lock_surface_v1_listener kLockSurfaceListener = {OnLockSurfaceConfigure};

// A full-screen toplevel takes the size of its last toplevel configure once the surface's
// configure completes it (0: ours to choose, the output's).
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* c = static_cast<OutputCover*>(data);
    c->toplevelWidth = std::clamp(width, 0, kMaxSide);
    c->toplevelHeight = std::clamp(height, 0, kMaxSide);
}
// Asked to close: an unprotected saver ends on the next key or move as ever; the cover stays.
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

void OnToplevelSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* c = static_cast<OutputCover*>(data);
    xdg_surface_ack_configure(surface, serial);
    Configured(*c, c->toplevelWidth ? c->toplevelWidth : c->output->width,
               c->toplevelHeight ? c->toplevelHeight : c->output->height);
}
const xdg_surface_listener kToplevelSurfaceListener = {OnToplevelSurfaceConfigure};

void OnLocked(void* data, ext_session_lock_v1*) { static_cast<CoverSession*>(data)->SessionLocked(); }
void OnLockFinished(void* data, ext_session_lock_v1*) { static_cast<CoverSession*>(data)->SessionLockFinished(); }
const ext_session_lock_v1_listener kLockListener = {OnLocked, OnLockFinished};

}  // namespace

CoverSession::CoverSession(Connection& connection, std::string name, bool lock)
    : Session(connection),
      name_(std::move(name)),
      wantLock_(lock),
      // A lock takes the session lock where there is one (the input inhibitor is of older
      // compositors); without protection the overlay serves, the session lock where it is missing.
      useSessionLock_(connection.globals().lockManager && (lock || !connection.globals().layerShell)),
      // The last resort, and never a lock's: any window may be stacked above a toplevel.
      useToplevels_(!lock && !useSessionLock_ && !connection.globals().layerShell && connection.globals().wmBase) {}

CoverSession::~CoverSession() {
    Uncover();
    Unlock();
}

bool CoverSession::CanCover() const { return c_.globals().layerShell || useSessionLock_ || useToplevels_; }

bool CoverSession::CanLock() const {
    const Globals& g = c_.globals();
    return g.lockManager || (g.inhibitManager && g.layerShell);
}

std::string CoverSession::OwnLockerError() {
    return Tr("password protection is on, but this Wayland desktop lets no other program lock the screen: it locks "
              "with its own locker (loginctl lock-session); nothing was covered");
}

// The desktop is read before anything of ours is on the screen.
void CoverSession::CaptureDesktop() { CaptureOutputs(c_); }

bool CoverSession::Lock(std::string& error) {
    if (useSessionLock_) return LockSession(error);
    if (!wantLock_) return true;
    if (!CanLock()) {
        error = OwnLockerError();
        return false;
    }
    return Inhibit(error);
}

bool CoverSession::LockSession(std::string& error) {
    sessionLock_ = ext_session_lock_manager_v1_lock(c_.globals().lockManager);
    ext_session_lock_v1_add_listener(sessionLock_, &kLockListener, this);
    // A signal meanwhile does not cut the wait short (the run sees it once it has begun): a lock
    // let go of before the answer could cross a `locked` on its way, and a lock request that the
    // compositor has granted and we then destroy leaves the session locked with no one to open it.
    const uint64_t until = c_.Now() + kLockLimitMs;
    while (!sessionLocked_ && !lockFinished_ && !c_.lost() && c_.Now() < until)
        c_.Block(static_cast<int>(until - c_.Now()));
    if (c_.lost()) {
        error = Tr("the Wayland compositor refused the session lock; nothing was covered");
        sessionLock_ = nullptr;  // gone with the connection
        return false;
    }
    if (sessionLocked_ && !lockFinished_) return true;
    // Refused (another locker holds the session, say) or no answer: let go of the request.
    error = lockFinished_ ? Tr("the Wayland compositor refused the session lock (another screen locker holds it?); "
                               "nothing was covered")
                          : Tr("the Wayland compositor did not lock the session in time; nothing was covered");
    ext_session_lock_v1_destroy(sessionLock_);
    sessionLock_ = nullptr;
    c_.Roundtrip();
    return false;
}

// `finished` before `locked` is a refusal, which LockSession reports. After it the compositor has
// ended the lock on its own (it may have ways of its own to unlock): nothing of ours holds the
// session any more, so the run cannot go on as a lock.
void CoverSession::SessionLockFinished() {
    lockFinished_ = true;
    if (sessionLocked_ && !c_.starting()) {
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), Tr("the Wayland compositor ended the session lock"));
        std::_Exit(1);
    }
}

bool CoverSession::Inhibit(std::string& error) {
    inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(c_.globals().inhibitManager);
    if (!c_.Roundtrip() || c_.lost()) {
        const wl_interface* where = nullptr;
        uint32_t code = wl_display_get_protocol_error(c_.display(), &where, nullptr);
        if (where == &zwlr_input_inhibit_manager_v1_interface &&
            code == ZWLR_INPUT_INHIBIT_MANAGER_V1_ERROR_ALREADY_INHIBITED)
            error = Tr("another program (a screen locker?) holds the compositor's input inhibitor; nothing was covered");
        else
            error = Tr("the Wayland compositor refused the input inhibitor; nothing was covered");
        inhibitor_ = nullptr;  // gone with the connection
        return false;
    }
    return true;
}

// The session is given back only here, and we wait until the compositor has it: a program that
// ends right after must not leave the session locked by a dead client.
void CoverSession::Unlock() {
    if (sessionLock_) {
        if (sessionLocked_ && !lockFinished_) ext_session_lock_v1_unlock_and_destroy(sessionLock_);
        else ext_session_lock_v1_destroy(sessionLock_);
        sessionLock_ = nullptr;
        sessionLocked_ = false;
        c_.Roundtrip();
    }
    if (!inhibitor_) return;
    zwlr_input_inhibitor_v1_destroy(inhibitor_);
    inhibitor_ = nullptr;
    c_.Flush();
}

bool CoverSession::CoverOutput(Output& o) {
    if (o.width <= 0 || o.height <= 0) return false;
    for (const auto& c : covers_)
        if (c->output == &o) return true;
    auto c = std::make_unique<OutputCover>();
    c->output = &o;
    c->view.Make(c_, c_.ScreenRectOf(o));
    c->view.output = &o;
    c->view.onScreen = true;
    // What scale the compositor prefers for it: fractional where offered, else whole (surface v6).
    if (c_.globals().fractionalScale) {
        c->view.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(c_.globals().fractionalScale, c->view.surface);
        wp_fractional_scale_v1_add_listener(c->view.fractional, &kFractionalListener, c.get());
    }
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    else if (wl_surface_get_version(c->view.surface) >= WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_add_listener(c->view.surface, &kSurfaceListener, c.get());
    }
#endif
    if (useSessionLock_) {
        // The compositor configures a lock surface unasked; nothing may be committed before.
        c->lockSurface = ext_session_lock_v1_get_lock_surface(sessionLock_, c->view.surface, o.output);
        ext_session_lock_surface_v1_add_listener(c->lockSurface, &kLockSurfaceListener, c.get());
    } else if (useToplevels_) {
        // Full screen on its own output from the first configure; no buffer before it.
        c->xsurface = xdg_wm_base_get_xdg_surface(c_.globals().wmBase, c->view.surface);
        xdg_surface_add_listener(c->xsurface, &kToplevelSurfaceListener, c.get());
        c->toplevel = xdg_surface_get_toplevel(c->xsurface);
        xdg_toplevel_add_listener(c->toplevel, &kToplevelListener, c.get());
        xdg_toplevel_set_app_id(c->toplevel, name_.c_str());
        xdg_toplevel_set_title(c->toplevel, name_.c_str());
        xdg_toplevel_set_fullscreen(c->toplevel, o.output);
        wl_surface_commit(c->view.surface);
    } else {
        c->layer = zwlr_layer_shell_v1_get_layer_surface(c_.globals().layerShell, c->view.surface, o.output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, name_.c_str());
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

void CoverSession::DestroyCover(OutputCover& c) {
    if (c.layer) zwlr_layer_surface_v1_destroy(c.layer);
    if (c.lockSurface) ext_session_lock_surface_v1_destroy(c.lockSurface);
    if (c.toplevel) xdg_toplevel_destroy(c.toplevel);
    if (c.xsurface) xdg_surface_destroy(c.xsurface);
    c.layer = nullptr, c.lockSurface = nullptr, c.toplevel = nullptr, c.xsurface = nullptr;
    c.view.Destroy();
}

// Once what the outputs said is complete: where the locker follows the screen, a layout, size or
// scale that no longer fits it makes the screen again (black, and a new saver process draws it);
// each cover follows its output's place and pixels; an output that came during the run is
// covered. Without a screen made again, what lies beyond the old one shows black.
void CoverSession::Settle() {
    if (!covering_) return;
    const bool remade = c_.RemakeScreen();
    bool changed = remade;
    for (auto& c : covers_) {
        const RECT want = CoverRect(*c);
        if (!remade && SameRect(want, c->view.rect)) continue;
        c->view.Resize(want);
        c->view.Draw();
        changed = true;
    }
    for (const auto& o : c_.outputs()) {
        const bool covered = std::any_of(covers_.begin(), covers_.end(), [&o](const auto& c) { return c->output == o.get(); });
        if (!covered && CoverOutput(*o)) changed = true;
    }
    if (changed) c_.Flush();
}

// An output unplugged during the run takes its cover along; the screen keeps its size.
void CoverSession::OutputGone(Output& o) {
    for (auto c = covers_.begin(); c != covers_.end();) {
        if ((*c)->output == &o) {
            DestroyCover(**c);
            c = covers_.erase(c);
        } else {
            ++c;
        }
    }
}

bool CoverSession::Cover(std::string& error) {
    // The saver hides the pointer over its covers: it vanishes with the desktop.
    c_.HidePointerLater();
    covering_ = true;
    for (const auto& o : c_.outputs()) CoverOutput(*o);
    if (covers_.empty()) {
        error = Tr("the Wayland compositor names no output to cover");
        return false;
    }
    // Back from here once every cover has been configured and its first picture committed.
    c_.BlockUntil(kCoverLimitMs, [this] {
        return std::none_of(covers_.begin(), covers_.end(), [](const auto& c) { return !c->view.configured; });
    });
    if (c_.lost()) {
        error = Tr("the Wayland compositor refused the cover");
        return false;
    }
    if (useSessionLock_ && lockFinished_) {
        error = Tr("the Wayland compositor ended the session lock");
        return false;
    }
    BringPointer();
    c_.Flush();
    return true;
}

// sway 1.10 looks for the surface under a resting pointer when an overlay maps, but before the
// new one counts, and not at all when a lock surface maps: the pointer's enter then waits for its
// next event, its arrow shows over the cover meanwhile, and over an overlay the first click,
// which brings that enter, is lost. An overlay that maps after our covers makes it look again
// and find them (under the session lock too, which shows no overlay); it is a transparent pixel
// that takes no input and is gone again at once.
void CoverSession::BringPointer() {
    const Globals& g = c_.globals();
    if (!g.layerShell || c_.pointerSeen() || !c_.HasPointer() || covers_.empty()) return;
    Output* output = covers_.front()->output;
    const int fd = CreateShmFile(4);
    if (fd < 0) return;
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, 4);
    close(fd);
    wl_buffer* pixel = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888);  // zero: clear
    wl_shm_pool_destroy(pool);
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    wl_region* none = wl_compositor_create_region(g.compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        g.layerShell, surface, output->output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, name_.c_str());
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
    c_.BlockUntil(kCoverLimitMs, [&answer] { return answer.configured; });
    if (!c_.lost()) c_.Roundtrip();  // the map, and the enter it brings, have come back
    zwlr_layer_surface_v1_destroy(layer);
    wl_surface_destroy(surface);
    wl_buffer_destroy(pixel);
}

void CoverSession::Uncover() {
    covering_ = false;
    for (auto& c : covers_) DestroyCover(*c);
    covers_.clear();
}

void CoverSession::Present(const RECT* rects, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (auto& c : covers_) c->view.Damage(rects[i]);
    for (auto& c : covers_) c->view.Draw();
    c_.Flush();
}

}  // namespace win::backend::wayland
