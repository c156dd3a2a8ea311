// Screencopy: one frame per output into a buffer of the format the compositor names, copied
// into the screen at the output's place, swapped to XRGB and turned upright where needed.
#include "platform/backend/wayland/capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "screencopy-client.h"

namespace win::backend::wayland {

namespace {

// One limit for the outputs together, since CaptureOutputs waits for them in a single call.
constexpr int kCaptureLimitMs = 2000;
// With the stride check this bounds a buffer to (16384 * 4 + 4096) * 16384 = 1140850688 bytes,
// which still fits the signed 32-bit size that a wl_shm pool takes.
constexpr int kMaxSide = 16384;

// One output's picture on its way from the compositor.
struct Capture {
    // Borrowed from the connection, like `shm`; the frame, the buffer and the mapping are owned
    // and released by the destructor.
    Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool done = false, ok = false;

    // Also runs for a frame that never finished: destroying its proxy keeps late events from
    // reaching a Capture that is gone.
    ~Capture() {
        if (frame) zwlr_screencopy_frame_v1_destroy(frame);
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
    }
};

// Each of these has four bytes per pixel, which the stride check and the copy loops depend on.
bool Readable(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

void OnCaptureBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                     uint32_t stride) {
    auto* c = static_cast<Capture*>(data);
    // Only the first buffer offer is used; a second one would overwrite the mapping and leak it.
    if (c->buffer || c->done) return;
    // The sides are checked before width * 4 is formed, so that product is at most 65536 and
    // cannot overflow.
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
    // The buffer keeps the pool's memory alive, and the mapping and the queued request do not need
    // our descriptor, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    // Only this request starts the copy; the compositor answers it with ready or failed, which
    // ends the wait for this output.
    zwlr_screencopy_frame_v1_copy(frame, c->buffer);
}

void OnCaptureFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<Capture*>(data)->flags = flags; }

void OnCaptureReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    auto* c = static_cast<Capture*>(data);
    c->done = true, c->ok = c->buffer != nullptr;
}

void OnCaptureFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->done = true; }
// These events need no action, but libwayland aborts when an event arrives whose listener entry is
// null.
void OnCaptureDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnCaptureDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void OnCaptureBufferDone(void*, zwlr_screencopy_frame_v1*) {}

const zwlr_screencopy_frame_v1_listener kCaptureListener = {OnCaptureBuffer, OnCaptureFlags,  OnCaptureReady,
                                                             OnCaptureFailed, OnCaptureDamage, OnCaptureDmabuf,
                                                             OnCaptureBufferDone};

}  // namespace

// Requests a frame from each usable output first and waits for them together, then copies those
// that succeeded. An output that failed or was too slow leaves its part of the screen unchanged.
void CaptureOutputs(Connection& connection) {
    const Globals& g = connection.globals();
    Surface& screen = connection.screen();
    if (!g.screencopy) return;  // documented: the saver then starts from black
    std::vector<std::unique_ptr<Capture>> captures;
    for (const auto& o : connection.outputs()) {
        if (o->width <= 0 || o->height <= 0) continue;
        auto c = std::make_unique<Capture>();
        c->output = o.get();
        c->shm = g.shm;
        // The 0 leaves the pointer out of the picture.
        c->frame = zwlr_screencopy_manager_v1_capture_output(g.screencopy, 0, o->output);
        // The listener keeps this raw pointer; it stays valid when the vector grows, because only
        // the unique_ptr moves and not the Capture.
        zwlr_screencopy_frame_v1_add_listener(c->frame, &kCaptureListener, c.get());
        captures.push_back(std::move(c));
    }
    connection.BlockUntil(kCaptureLimitMs, [&] {
        // True at once when there are no captures, so nothing is waited for then.
        return std::none_of(captures.begin(), captures.end(), [](const auto& c) { return !c->done; });
    });
    for (const auto& c : captures) {
        if (!c->ok) continue;
        const bool swap = c->format == WL_SHM_FORMAT_XBGR8888 || c->format == WL_SHM_FORMAT_ABGR8888;
        const bool flip = c->flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        const RECT at = connection.ScreenRectOf(*c->output);
        const int left = at.left, top = at.top;
        for (uint32_t y = 0; y < c->height; ++y) {
            const int sy = top + static_cast<int>(y);
            if (sy < 0 || sy >= screen.height) continue;
            // Of 1080 flipped rows, screen row 0 takes source row 1079.
            const uint32_t srcRow = flip ? c->height - 1 - y : y;
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) +
                                                              static_cast<size_t>(srcRow) * c->stride);
            // The columns that land on the screen, in one straight loop each way.
            const int x0 = std::max(0, -left), x1 = std::min(static_cast<int>(c->width), screen.width - left);
            // Indexed by source column. With `left` = -100 the loop starts at x0 = 100, so the
            // first pixel written is column 0 of the screen.
            uint32_t* out = screen.row(sy) + left;
            // 0x00332211 in XBGR becomes 0x112233: the outer colour bytes change places and green
            // stays. Both loops clear the top byte, so no alpha reaches the screen.
            if (swap)
                for (int x = x0; x < x1; ++x) out[x] = ((in[x] & 0xFF) << 16) | (in[x] & 0xFF00) | ((in[x] >> 16) & 0xFF);
            else
                for (int x = x0; x < x1; ++x) out[x] = in[x] & 0xFFFFFF;
        }
    }
}

}  // namespace win::backend::wayland
