// Shared-memory views of the screen: a cover's wl_surface shows a buffer that is a window on the
// screen's memory file itself; other surfaces (and a cover beyond the screen's edge) have two
// buffers, filled from the screen's pixels only where they changed, committed with damage for
// those areas, and never more often than the compositor shows frames.
#include "platform/backend/wayland/view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fractional-scale-client.h"
#include "platform/backend/wayland/connection.h"
#include "viewporter-client.h"

namespace win::backend::wayland {

namespace {

// Past this many pieces a list of changed areas becomes its bounding rectangle.
constexpr size_t kMaxPieces = 16;

// Keeps the list short and free of pieces that an earlier one already contains. Only containment
// is checked, so pieces that merely overlap both stay, and their shared pixels are copied twice.
void AddRect(std::vector<RECT>& list, const RECT& r) {
    for (const RECT& have : list)
        if (have.left <= r.left && have.top <= r.top && have.right >= r.right && have.bottom >= r.bottom) return;
    if (list.size() < kMaxPieces) {
        list.push_back(r);
        return;
    }
    // A 17th piece folds everything into one bounding rectangle. That may cover unchanged pixels,
    // which costs time but loses no change, and the list can then grow again from one.
    RECT all = r;
    for (const RECT& have : list) {
        all.left = std::min(all.left, have.left), all.top = std::min(all.top, have.top);
        all.right = std::max(all.right, have.right), all.bottom = std::max(all.bottom, have.bottom);
    }
    list.assign(1, all);
}

// Draw gives up without a trace when both buffers are busy, so a release has to try again; with no
// damage waiting that call does nothing.
void OnRelease(void* data, wl_buffer*) {
    auto* b = static_cast<ShmBuffer*>(data);
    b->busy = false;
    b->view->Draw();
}
const wl_buffer_listener kBufferListener = {OnRelease};

// The callback fires once. It is destroyed and the pointer cleared before Draw, which may store a
// new callback in the same field.
void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* view = static_cast<View*>(data);
    wl_callback_destroy(callback);
    view->frame = nullptr;
    view->framePending = false;
    view->Draw();
}
const wl_callback_listener kFrameListener = {OnFrameDone};

}  // namespace

int CreateShmFile(size_t bytes) {
    int fd = memfd_create("wl-shm-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Safe to call on a used buffer, since the old one goes first. On failure `buffer` stays null, so
// the next Draw tries again.
bool ShmBuffer::Create(wl_shm* shm, int w, int h, View* owner) {
    Destroy();
    view = owner;
    width = std::max(w, 1), height = std::max(h, 1);
    bytes = static_cast<size_t>(width) * height * 4;
    int fd = CreateShmFile(bytes);
    if (fd < 0) return false;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return false;
    }
    pixels = static_cast<uint32_t*>(map);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    // The descriptor is no longer needed: the mapping and the compositor's pool each keep the
    // memory alive, and the buffer outlives the pool object destroyed above.
    close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    // Nothing has been copied into the new memory yet, so all of it counts as stale and the first
    // Draw fills it whole.
    stale.assign(1, RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    return true;
}

void ShmBuffer::Destroy() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
    buffer = nullptr, pixels = nullptr, busy = false;
    stale.clear();
}

void View::Make(Connection& connection, const RECT& screenRect) {
    owner = &connection;
    rect = screenRect;
    surface = wl_compositor_create_surface(connection.globals().compositor);
    connection.Add(this);
}

// Clips to the view and shifts to its coordinates: with `rect` from (100, 50) to (300, 250), a
// change from (90, 60) to (150, 100) becomes (0, 10) to (50, 50).
void View::Damage(const RECT& s) {
    RECT r{static_cast<int16_t>(std::max(s.left, rect.left) - rect.left),
           static_cast<int16_t>(std::max(s.top, rect.top) - rect.top),
           static_cast<int16_t>(std::min(s.right, rect.right) - rect.left),
           static_cast<int16_t>(std::min(s.bottom, rect.bottom) - rect.top)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    AddRect(damage, r);
    // `damage` empties at each commit, but a buffer's `stale` only when that buffer is filled, so
    // one that sat out several frames still catches up on all of them.
    for (ShmBuffer& b : buffers) AddRect(b.stale, r);
}

void View::DamageAll() { Damage(rect); }

void View::Resize(const RECT& r) {
    for (ShmBuffer& b : buffers) b.Destroy();
    if (screenBuffer) wl_buffer_destroy(screenBuffer);
    screenBuffer = nullptr;
    rect = r;
    // Zero matches no real size, so FitSurface sets the surface up again for the new buffers. The
    // old damage is dropped because it is relative to the old `rect`.
    shownWidth = shownHeight = 0;
    damage.clear();
    DamageAll();
}

double View::PixelsPerPoint() const {
    return surfaceWidth > 0 ? static_cast<double>(rect.right - rect.left) / surfaceWidth : 1.0;
}

// What is set here is pending state that takes effect with the caller's commit, together with the
// newly attached buffer.
void View::FitSurface() {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int sw = surfaceWidth > 0 ? surfaceWidth : w, sh = surfaceHeight > 0 ? surfaceHeight : h;
    if (sw == shownWidth && sh == shownHeight) return;
    shownWidth = sw, shownHeight = sh;
    const bool same = sw == w && sh == h;
    if (owner->globals().viewporter) {
        if (!viewport && !same) viewport = wp_viewporter_get_viewport(owner->globals().viewporter, surface);
        // A viewport once made is kept; -1 by -1 unsets its destination, so the surface takes the
        // buffer's size again.
        if (viewport) wp_viewport_set_destination(viewport, same ? -1 : sw, same ? -1 : sh);
    } else if (!same && sw > 0 && w % sw == 0 && h == sh * (w / sw)) {
        // Only a whole factor equal in both directions will do: a 3840x2160 buffer on a 1920x1080
        // surface gives 2.
        wl_surface_set_buffer_scale(surface, w / sw);
    } else {
        wl_surface_set_buffer_scale(surface, 1);
    }
}

// Returns false before changing anything, so Draw can go on to the copying path with the damage
// intact.
bool View::DrawOnScreen() {
    const Surface& screen = owner->screen();
    wl_shm_pool* pool = owner->screenPool();
    if (!onScreen || !pool || rect.left < 0 || rect.top < 0 || rect.right > screen.width || rect.bottom > screen.height ||
        rect.left >= rect.right || rect.top >= rect.bottom)
        return false;
    if (!screenBuffer) {
        // The stride counts pixels, hence the factor 4 for bytes: left 20, top 10 and stride 1920
        // give (19200 + 20) * 4 = 76880.
        const int32_t offset = (rect.top * screen.stride + rect.left) * 4;
        screenBuffer = wl_shm_pool_create_buffer(pool, offset, rect.right - rect.left, rect.bottom - rect.top,
                                                 screen.stride * 4, WL_SHM_FORMAT_XRGB8888);
    }
    for (ShmBuffer& b : buffers) b.Destroy();  // no second copy stays
    FitSurface();
    wl_surface_attach(surface, screenBuffer, 0, 0);
    for (const RECT& r : damage) wl_surface_damage_buffer(surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
    damage.clear();
    wl_surface_commit(surface);
    return true;
}

// Damage stays listed on every early return, so a later call picks it up.
void View::Draw() {
    if (!surface || !configured || damage.empty()) return;
    if (DrawOnScreen()) return;
    if (framePending) return;
    ShmBuffer* target = nullptr;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The second buffer is created only once a draw finds the first still busy.
    for (ShmBuffer& b : buffers) {
        if (b.busy) continue;
        if (!b.buffer && !b.Create(owner->globals().shm, w, h, this)) continue;
        target = &b;
        break;
    }
    if (!target) return;  // both are with the compositor: drawn again when one comes back
    const Surface& screen = owner->screen();
    for (const RECT& r : target->stale) {
        // The parts of the view beyond the screen's edge stay black.
        const int x0 = std::clamp<int>(r.left, -rect.left, screen.width - rect.left);
        // With `rect.left` -100, a piece from 0 to 400 gives x0 = 100 and x1 = 400: columns 0 to
        // 99 turn black and the copy starts at screen column 0.
        const int x1 = std::clamp<int>(r.right, x0, screen.width - rect.left);
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* out = target->pixels + static_cast<size_t>(y) * target->width;
            const int sy = rect.top + y;
            if (sy < 0 || sy >= screen.height || x0 >= x1) {
                std::fill(out + r.left, out + r.right, 0u);
                continue;
            }
            std::fill(out + r.left, out + std::max<int>(x0, r.left), 0u);
            std::memcpy(out + x0, screen.row(sy) + rect.left + x0, static_cast<size_t>(x1 - x0) * 4);
            std::fill(out + std::min<int>(x1, r.right), out + r.right, 0u);
        }
    }
    target->stale.clear();
    FitSurface();
    wl_surface_attach(surface, target->buffer, 0, 0);
    for (const RECT& r : damage) wl_surface_damage_buffer(surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
    damage.clear();
    target->busy = true;
    // The frame request belongs to the next commit, so it must come before it.
    frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &kFrameListener, this);
    framePending = true;
    wl_surface_commit(surface);
}

// The callback and buffers go first, since their listeners point back into this view. Each pointer
// is cleared so that a second call skips it.
void View::Destroy() {
    if (frame) wl_callback_destroy(frame);
    frame = nullptr;
    for (ShmBuffer& b : buffers) b.Destroy();
    if (screenBuffer) wl_buffer_destroy(screenBuffer);
    screenBuffer = nullptr;
    if (viewport) wp_viewport_destroy(viewport);
    viewport = nullptr;
    if (fractional) wp_fractional_scale_v1_destroy(fractional);
    fractional = nullptr;
    if (surface) wl_surface_destroy(surface);
    surface = nullptr;
    if (owner) owner->Forget(this);
}

}  // namespace win::backend::wayland
