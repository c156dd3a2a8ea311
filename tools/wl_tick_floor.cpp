// The least a band tick on Wayland can cost this machine, for reading the saver's own figure
// against: one process that does nothing but the tick's unavoidable part. It covers the first
// output with an overlay layer surface whose one wl_shm buffer is made straight from a memory
// file, and every 250 ms wakes from poll, changes `rows` rows of that file and attaches, damages
// and commits them; no frame callback, no second buffer. Runs until killed (or for TICKS ticks)
// and prints the CPU time (CLOCK_PROCESS_CPUTIME_ID) per tick at the end.
//
//   korvane-wl-tick-floor [TICKS [ROWS]]       TICKS 0: until SIGTERM
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "layer-shell-client.h"

namespace {

// Global binds these four during main's first round trip. The listeners are registered with a null
// user pointer, so their callbacks hand results to main through file-scope state.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
wl_output* output = nullptr;
zwlr_layer_shell_v1* layerShell = nullptr;
uint32_t width = 0, height = 0;
bool configured = false;
// Set by the signal handlers as well as by Closed, hence the type that a handler may write.
volatile sig_atomic_t stop = 0;

// Matches by interface name. The compositor is bound at version 4 because its surfaces inherit
// that version, and wl_surface_damage_buffer needs it. Only the first output announced is kept.
void Global(void*, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
    const std::string_view i = interface;
    if (i == wl_compositor_interface.name) compositor = static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (i == wl_shm_interface.name) shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (i == wl_output_interface.name && !output) output = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 1));
    else if (i == zwlr_layer_shell_v1_interface.name)
        layerShell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

// Acknowledges the size and stores it, then sets the flag that ends main's wait before the buffer
// is made.
void Configure(void*, zwlr_layer_surface_v1* l, uint32_t serial, uint32_t w, uint32_t h) {
    zwlr_layer_surface_v1_ack_configure(l, serial);
    width = w, height = h;
    configured = true;
}
void Closed(void*, zwlr_layer_surface_v1*) { stop = 1; }
const zwlr_layer_surface_v1_listener kLayer = {Configure, Closed};

// Counts processor time of this process only, so time asleep in poll adds nothing to the figure.
double CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 0;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 13;
    signal(SIGTERM, [](int) { stop = 1; });
    signal(SIGINT, [](int) { stop = 1; });
    wl_display* display = wl_display_connect(nullptr);
    if (!display || rows <= 0) {
        std::fprintf(stderr, "korvane-wl-tick-floor: no Wayland compositor, or bad arguments\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !output || !layerShell) {
        std::fprintf(stderr, "korvane-wl-tick-floor: the compositor lacks wl_shm, an output or the layer shell\n");
        return 1;
    }
    wl_surface* surface = wl_compositor_create_surface(compositor);
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(layerShell, surface, output,
                                                                         ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "floor");
    zwlr_layer_surface_v1_add_listener(layer, &kLayer, nullptr);
    // No size is set, which the protocol allows only with opposite edges anchored; the compositor
    // then picks the size and reports it to Configure.
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1 asks to be stretched under panels instead of being moved clear of them.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // This commit carries no buffer on purpose: it prompts the first configure, and attaching a
    // buffer before that is a protocol error.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    // The height must exceed rows strictly, or the modulus that places the band would be zero or
    // negative.
    if (!configured || width == 0 || height == 0 || static_cast<int>(height) <= rows) return 1;
    // Four bytes a pixel for XRGB8888: 1920 x 1080 gives a stride of 7680 and 8294400 bytes.
    const size_t stride = size_t{width} * 4, bytes = stride * height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
    // The mapping has to be shared so that later writes land in the file the compositor reads
    // through fd.
    auto* pixels = static_cast<unsigned char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED) return 1;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    wl_surface_commit(surface);
    wl_display_flush(display);
    std::printf("ready\n");
    std::fflush(stdout);

    int y = 0, done = 0;
    // Taken after the setup and the first full frame, so neither counts towards the ticks.
    const double start = CpuMicroseconds();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!stop && (ticks == 0 || done < ticks)) {
        // Steps from the previous deadline, not from the current time, so a late wake-up doesn't
        // shift later ticks. One carry is enough: 900000000 + 250000000 becomes 150000000 and one
        // more second.
        next.tv_nsec += 250000000;
        if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, ++next.tv_sec;
        for (;;) {  // the display's events (buffer releases) are read as they come
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // The nanosecond part may be negative: 5.1 s against 4.9 s gives 1000 - 800 = 200 ms.
            const long ms = (next.tv_sec - now.tv_sec) * 1000 + (next.tv_nsec - now.tv_nsec) / 1000000;
            if (ms <= 0 || stop) break;
            // Events already queued wouldn't make the socket readable, so they are handled before
            // sleeping; the flush sends what their handlers requested.
            wl_display_dispatch_pending(display);
            wl_display_flush(display);
            pollfd p{wl_display_get_fd(display), POLLIN, 0};
            // A signal makes poll return -1, and the next pass then sees stop. A lost connection
            // exits without printing a figure.
            if (poll(&p, 1, static_cast<int>(ms)) > 0 && wl_display_dispatch(display) < 0) return 1;
        }
        // Keeps the whole band inside the buffer. With height 1080 and 13 rows the modulus is
        // 1067: y = 1066 stays 1066, and the next, 1079, wraps to 12.
        const int top = y % (static_cast<int>(height) - rows);
        // The fill byte follows the tick count, so successive bands differ; it returns to 0 at
        // tick 256.
        std::memset(pixels + static_cast<size_t>(top) * stride, done & 0xFF, stride * static_cast<size_t>(rows));
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage_buffer(surface, 0, top, static_cast<int32_t>(width), rows);
        wl_surface_commit(surface);
        wl_display_flush(display);
        y += rows, ++done;
    }
    // The max avoids dividing by zero when a signal ends the run before the first tick.
    std::printf("%.1f us per tick (%d rows of %u)\n", (CpuMicroseconds() - start) / std::max(done, 1), rows, width);
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    wl_display_disconnect(display);
    return 0;
}
