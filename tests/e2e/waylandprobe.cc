// Another client on the compositor for the Wayland end-to-end scripts. Built beside the program by
// platform/backend/wayland/CMakeLists.txt; not part of the program.
//
//   waylandprobe desktop RRGGBB       a window filled with one colour (the desktop under the saver);
//                                     prints "ready" once it is shown and "key N" for every key
//                                     press it is given, until it is ended
//   waylandprobe locked               exit 0 when another client holds the compositor's lock (the
//                                     session lock where it is offered, else the input inhibitor),
//                                     else 1 (a free session lock is taken and given back at once)
//   waylandprobe hold-lock            take that lock, print "held", keep it until ended
//   waylandprobe offers INTERFACE     exit 0 when the compositor offers that global, else 1
//   waylandprobe pointer              a virtual pointer driven by lines on standard input, each
//                                     answered with "ok" once the compositor has it: "move X Y"
//                                     (absolute), "click left|right|middle", "press B", "release B",
//                                     "wheel" (one notch), "flood N SEED" (N random
//                                     moves, and presses and releases of buttons other than
//                                     left and right, as fast as the compositor takes them;
//                                     answered "ok N MS" with the time it took);
//                                     prints "ready" first
//   waylandprobe runs FILE.ppm RRGGBB the picture's size, its count of pixels of that colour and
//                                     its longest row and column of them: "W H COUNT LEFT RIGHT
//                                     TOP BOTTOM" (right and bottom exclusive); no compositor needed
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "input-inhibitor-client.h"
#include "session-lock-client.h"
#include "virtual-pointer-client.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"

namespace {

wl_display* display;
wl_compositor* compositor;
wl_shm* shm;
wl_seat* seat;
xdg_wm_base* wmBase;
zwlr_input_inhibit_manager_v1* inhibitManager;
ext_session_lock_manager_v1* lockManager;
zwlr_virtual_pointer_manager_v1* pointerManager;
// The layout's size (the outputs' bounding box): absolute motion spans all outputs.
struct OutputInfo {
    int x = 0, y = 0, w = 0, h = 0;
};
// A fixed array, because the listeners keep pointers to its elements and those must not move. The
// same index in outputObjects gives the matching wl_output.
OutputInfo outputs[8];
wl_output* outputObjects[8];
int outputCount = 0;
zxdg_output_manager_v1* xdgOutputs;
// OnDone computes these; they serve as the range of absolute motion and as the fallback window
// size.
int outputW = 0, outputH = 0;

// The layout position comes from xdg-output: wl_output's own stays 0, 0 on some compositors.
void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = static_cast<OutputInfo*>(data);
    o->x = x, o->y = y;
}
// The empty handlers have to exist: libwayland calls through the listener table and aborts on a
// null entry for an event that arrives.
void OnLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void OnXdgDone(void*, zxdg_output_v1*) {}
void OnXdgText(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutput = {OnLogicalPosition, OnLogicalSize, OnXdgDone, OnXdgText, OnXdgText};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    auto* o = static_cast<OutputInfo*>(data);
    // An output may announce several modes; only the current one gives its size.
    if (flags & WL_OUTPUT_MODE_CURRENT) o->w = w, o->h = h;
}
// The bounding box is rebuilt from zero each time, so a smaller layout shrinks it. Outputs of 1920
// x 1080 at 0,0 and 1280 x 1024 at 1920,0 give 3200 x 1080. The arguments are unused, which lets
// Connect call it with nulls.
void OnDone(void*, wl_output*) {
    outputW = outputH = 0;
    for (int i = 0; i < outputCount; ++i) {
        if (outputs[i].x + outputs[i].w > outputW) outputW = outputs[i].x + outputs[i].w;
        if (outputs[i].y + outputs[i].h > outputH) outputH = outputs[i].y + outputs[i].h;
    }
}
void OnScale(void*, wl_output*, int32_t) {}
void OnText(void*, wl_output*, const char*) {}
const wl_output_listener kOutput = {OnGeometry, OnMode, OnDone, OnScale, OnText, OnText};

void QuietLog(const char*, va_list) {}

std::set<std::string> offered;

void OnGlobal(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    std::string i = iface;
    offered.insert(i);
    if (i == "wl_compositor") compositor = static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (i == "wl_shm") shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (i == "wl_seat" && !seat) seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, version < 5 ? version : 5));
    else if (i == "xdg_wm_base") wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
    else if (i == "zwlr_input_inhibit_manager_v1")
        inhibitManager = static_cast<zwlr_input_inhibit_manager_v1*>(wl_registry_bind(r, name, &zwlr_input_inhibit_manager_v1_interface, 1));
    else if (i == "ext_session_lock_manager_v1")
        lockManager = static_cast<ext_session_lock_manager_v1*>(wl_registry_bind(r, name, &ext_session_lock_manager_v1_interface, 1));
    else if (i == "zwlr_virtual_pointer_manager_v1")
        pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (i == "wl_output" && outputCount < 8) {
        auto* o = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 2));
        wl_output_add_listener(o, &kOutput, &outputs[outputCount]);
        outputObjects[outputCount++] = o;
    } else if (i == "zxdg_output_manager_v1")
        xdgOutputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(r, name, &zxdg_output_manager_v1_interface, 2));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

bool Connect() {
    wl_log_set_handler_client(QuietLog);  // "inhibited" expects a protocol error
    display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "waylandprobe: cannot connect\n");
        return false;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, nullptr);
    // The first round trip delivers the globals; the requests made while handling them are
    // answered only during the second one below.
    wl_display_roundtrip(display);
    // This waits until all the globals are known, because the xdg-output manager may be announced
    // after the outputs. Without the manager the positions stay 0,0.
    for (int i = 0; xdgOutputs && i < outputCount; ++i)
        zxdg_output_v1_add_listener(zxdg_output_manager_v1_get_xdg_output(xdgOutputs, outputObjects[i]), &kXdgOutput,
                                    &outputs[i]);
    wl_display_roundtrip(display);
    // A logical position can arrive after the last wl_output done event, so the box is computed
    // once more when everything is in.
    OnDone(nullptr, nullptr);
    return true;
}

// --- desktop window
struct Desktop {
    wl_surface* surface = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    uint32_t rgb = 0;
    // The size of the current buffer, which Paint compares to decide whether a new one is needed.
    int width = 0, height = 0;
    wl_buffer* buffer = nullptr;
    bool shown = false;
    int keys = 0;
} desk;

void Paint(int w, int h) {
    // A configure size of zero leaves the choice to the client: the layout's size is taken, or 640
    // x 480 if that is unknown.
    if (w <= 0) w = outputW > 0 ? outputW : 640;
    if (h <= 0) h = outputH > 0 ? outputH : 480;
    // Repeated configures at the same size reuse the buffer; its colour never changes after the
    // start.
    if (desk.buffer && w == desk.width && h == desk.height) return;
    if (desk.buffer) wl_buffer_destroy(desk.buffer);
    desk.width = w, desk.height = h;
    // The cast comes first so that the product is computed as size_t. At 1920 x 1080 it is
    // 8,294,400 bytes, four per pixel.
    size_t bytes = static_cast<size_t>(w) * h * 4;
    int fd = memfd_create("probe", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) std::exit(2);
    auto* px = static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // XRGB8888 ignores the top byte, so the RRGGBB value can be stored as it is.
    for (size_t i = 0; i < bytes / 4; ++i) px[i] = desk.rgb;
    munmap(px, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    desk.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, so the pool can go at once. The descriptor can be
    // closed too, because libwayland duplicates it when it queues the request.
    wl_shm_pool_destroy(pool);
    close(fd);
}

// The toplevel's configure carries the size and comes before the surface's configure, which
// applies it; these hold it in between.
int pendingW = 0, pendingH = 0;
void OnXdgConfigure(void*, xdg_surface* s, uint32_t serial) {
    // The acknowledgement must precede the commit that answers this configure.
    xdg_surface_ack_configure(s, serial);
    Paint(pendingW, pendingH);
    wl_surface_attach(desk.surface, desk.buffer, 0, 0);
    wl_surface_damage(desk.surface, 0, 0, desk.width, desk.height);
    wl_surface_commit(desk.surface);
    if (!desk.shown) {
        // Set before the round trip, which can dispatch another configure and re-enter this
        // function; otherwise "ready" could be printed twice.
        desk.shown = true;
        // The compositor has handled the commit once this returns, so a script that reads "ready"
        // does not run ahead of the window.
        wl_display_roundtrip(display);
        std::printf("ready\n");
        // Output to a pipe is buffered in blocks, so without a flush the waiting script would see
        // nothing.
        std::fflush(stdout);
    }
}
const xdg_surface_listener kXdgSurface = {OnXdgConfigure};
void OnTopConfigure(void*, xdg_toplevel*, int32_t w, int32_t h, wl_array*) { pendingW = w, pendingH = h; }
void OnTopClose(void*, xdg_toplevel*) { std::exit(0); }
void OnBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnCaps(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kTop = {OnTopConfigure, OnTopClose, OnBounds, OnCaps};
// A client that leaves pings unanswered may be treated as hung.
void OnPing(void*, xdg_wm_base* b, uint32_t serial) { xdg_wm_base_pong(b, serial); }
const xdg_wm_base_listener kWmBase = {OnPing};

// The keymap is not used, since keys are printed as raw codes, but the descriptor belongs to this
// client and would leak if left open.
void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    std::printf("key %u\n", key);
    std::fflush(stdout);
}
void OnMods(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboard = {OnKeymap, OnEnter, OnLeave, OnKey, OnMods, OnRepeat};

wl_keyboard* keyboard;
void OnSeatCaps(void*, wl_seat* s, uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
        keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(keyboard, &kKeyboard, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard) {
        // Clearing the pointer after the release lets a keyboard that comes back later be picked
        // up again.
        wl_keyboard_release(keyboard);
        keyboard = nullptr;
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {OnSeatCaps, OnSeatName};

int RunDesktop(uint32_t rgb) {
    if (!compositor || !shm || !wmBase) return 2;
    desk.rgb = rgb;
    xdg_wm_base_add_listener(wmBase, &kWmBase, nullptr);
    if (seat) wl_seat_add_listener(seat, &kSeat, nullptr);
    desk.surface = wl_compositor_create_surface(compositor);
    desk.xsurface = xdg_wm_base_get_xdg_surface(wmBase, desk.surface);
    xdg_surface_add_listener(desk.xsurface, &kXdgSurface, nullptr);
    desk.toplevel = xdg_surface_get_toplevel(desk.xsurface);
    xdg_toplevel_add_listener(desk.toplevel, &kTop, nullptr);
    xdg_toplevel_set_title(desk.toplevel, "waylandprobe desktop");
    // This commit has no buffer on purpose: it asks for the first configure, and attaching a
    // buffer before that is a protocol error. The content follows in OnXdgConfigure.
    wl_surface_commit(desk.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- input inhibitor
// The session lock's answer to our request: 1 locked, 0 refused (`finished`), -1 none yet.
int lockAnswer = -1;
const ext_session_lock_v1_listener kLockAnswer = {
    [](void*, ext_session_lock_v1*) { lockAnswer = 1; },
    [](void*, ext_session_lock_v1*) { lockAnswer = 0; }};

ext_session_lock_v1* RequestSessionLock() {
    ext_session_lock_v1* lock = ext_session_lock_manager_v1_lock(lockManager);
    ext_session_lock_v1_add_listener(lock, &kLockAnswer, nullptr);
    while (lockAnswer < 0 && wl_display_dispatch(display) >= 0) {
    }
    return lock;
}

int Locked() {
    if (lockManager) {
        ext_session_lock_v1* lock = RequestSessionLock();
        if (lockAnswer != 1) return lockAnswer == 0 ? 0 : 2;
        ext_session_lock_v1_unlock_and_destroy(lock);
        wl_display_roundtrip(display);
        return 1;
    }
    if (!inhibitManager) return 2;
    zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager);
    wl_display_roundtrip(display);
    const wl_interface* where = nullptr;
    uint32_t code = wl_display_get_protocol_error(display, &where, nullptr);
    return where == &zwlr_input_inhibit_manager_v1_interface && code == ZWLR_INPUT_INHIBIT_MANAGER_V1_ERROR_ALREADY_INHIBITED ? 0 : 1;
}

// Holds the lock until ended, as a screen locker would (one that shows nothing of its own).
int HoldLock() {
    if (lockManager) {
        RequestSessionLock();
        if (lockAnswer != 1) return 1;
    } else {
        if (!inhibitManager) return 2;
        zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager);
        if (wl_display_roundtrip(display) < 0) return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- virtual pointer: one device for the whole run, so that the seat keeps its pointer
zwlr_virtual_pointer_v1* vpointer;

void Frame() {
    // The frame marks the preceding events as one group. The round trip then makes sure that the
    // compositor has processed them before "ok" is printed.
    zwlr_virtual_pointer_v1_frame(vpointer);
    wl_display_roundtrip(display);
}

// Everything asked so far on its way: libwayland's buffer takes only some 4 KiB of requests, and a
// request that finds it full and the socket too ends the connection.
bool SendAll() {
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) return false;
        pollfd p{wl_display_get_fd(display), POLLOUT, 0};
        poll(&p, 1, 1000);
    }
    return true;
}

// `count` events (a move, a press, a release each count one) from a small generator of our own,
// so that a seed gives the same storm on every run.
bool Flood(long count, unsigned seed) {
    if (outputW <= 0 || outputH <= 0 || count < 0) return false;
    static const uint32_t kButtons[] = {BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK, BTN_TASK};
    uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    for (long i = 0; i < count;) {
        const uint32_t r = next();
        if (r % 2 || i + 1 == count) {
            zwlr_virtual_pointer_v1_motion_absolute(vpointer, 0, next() % static_cast<uint32_t>(outputW),
                                                    next() % static_cast<uint32_t>(outputH),
                                                    static_cast<uint32_t>(outputW), static_cast<uint32_t>(outputH));
            i += 1;
        } else {
            const uint32_t button = kButtons[next() % (sizeof kButtons / sizeof kButtons[0])];
            zwlr_virtual_pointer_v1_button(vpointer, 0, button, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(vpointer);
            zwlr_virtual_pointer_v1_button(vpointer, 0, button, WL_POINTER_BUTTON_STATE_RELEASED);
            i += 2;
        }
        zwlr_virtual_pointer_v1_frame(vpointer);
        if (i % 32 < 2 && !SendAll()) return false;
    }
    return SendAll() && wl_display_roundtrip(display) >= 0;
}

bool Command(const char* line) {
    int x = 0, y = 0;
    char word[16] = {};
    long count = 0;
    unsigned seed = 0;
    if (std::sscanf(line, "flood %ld %u", &count, &seed) == 2) {
        timespec a{}, b{};
        clock_gettime(CLOCK_MONOTONIC, &a);
        if (!Flood(count, seed)) return false;
        clock_gettime(CLOCK_MONOTONIC, &b);
        std::printf("ok %ld %ld\n", count, (b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000);
        return true;
    }
    if (std::sscanf(line, "move %d %d", &x, &y) == 2) {
        if (outputW <= 0 || outputH <= 0) return false;
        zwlr_virtual_pointer_v1_motion_absolute(vpointer, 0, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                                static_cast<uint32_t>(outputW), static_cast<uint32_t>(outputH));
        Frame();
        return true;
    }
    if (std::sscanf(line, "press %15s", word) == 1 || std::sscanf(line, "release %15s", word) == 1) {
        uint32_t button = !std::strcmp(word, "right") ? BTN_RIGHT : !std::strcmp(word, "middle") ? BTN_MIDDLE : BTN_LEFT;
        zwlr_virtual_pointer_v1_button(vpointer, 0, button,
                                       line[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        Frame();
        return true;
    }
    if (std::sscanf(line, "click %15s", word) == 1) {
        uint32_t button = !std::strcmp(word, "right") ? BTN_RIGHT : !std::strcmp(word, "middle") ? BTN_MIDDLE : BTN_LEFT;
        zwlr_virtual_pointer_v1_button(vpointer, 0, button, WL_POINTER_BUTTON_STATE_PRESSED);
        Frame();
        zwlr_virtual_pointer_v1_button(vpointer, 1, button, WL_POINTER_BUTTON_STATE_RELEASED);
        Frame();
        return true;
    }
    if (!std::strncmp(line, "wheel", 5)) {
        zwlr_virtual_pointer_v1_axis_source(vpointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(vpointer, 0, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15), 1);
        Frame();
        return true;
    }
    return false;
}

int RunPointer() {
    if (!pointerManager) return 2;
    vpointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, seat);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        const bool done = Command(line);
        // A flood says "ok" with its figures itself.
        if (!done || std::strncmp(line, "flood", 5)) std::printf("%s\n", done ? "ok" : "bad");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

// A binary PPM as grim writes it (P6, maxval 255): its size, how many pixels have the colour, and
// the longest row and column of it (a dialog's frame: its width and height where it stands).
int Runs(const char* path, uint32_t colour) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 2;
    int w = 0, h = 0, maxval = 0;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) != 3 || maxval != 255 || w <= 0 || h <= 0 ||
        w > 65536 || h > 65536 || std::fgetc(f) == EOF) {
        std::fclose(f);
        return 2;
    }
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    const bool whole = std::fread(px.data(), 1, px.size(), f) == px.size();
    std::fclose(f);
    if (!whole) return 2;
    auto is = [&](int x, int y) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        return ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) == colour;
    };
    long count = 0;
    int rowLeft = 0, rowRight = 0, colTop = 0, colBottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0, run = 0; x < w; ++x) {
            run = is(x, y) ? run + 1 : 0;
            count += run > 0;
            if (run > rowRight - rowLeft) rowLeft = x + 1 - run, rowRight = x + 1;
        }
    for (int x = 0; x < w; ++x)
        for (int y = 0, run = 0; y < h; ++y) {
            run = is(x, y) ? run + 1 : 0;
            if (run > colBottom - colTop) colTop = y + 1 - run, colBottom = y + 1;
        }
    std::printf("%d %d %ld %d %d %d %d\n", w, h, count, rowLeft, rowRight, colTop, colBottom);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "runs")
        return Runs(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16)));
    if (argc < 2 || !Connect()) return 2;
    const std::string cmd = argv[1];
    if (cmd == "desktop" && argc == 3) return RunDesktop(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16)));
    if (cmd == "locked") return Locked();
    if (cmd == "offers" && argc == 3) return offered.count(argv[2]) ? 0 : 1;
    if (cmd == "hold-lock") return HoldLock();
    if (cmd == "pointer") return RunPointer();
    return 2;
}
