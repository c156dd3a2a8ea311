// A small X client for the end-to-end scripts: looks at the display the way a user would (is the
// screen covered, is the pointer visible, can the keyboard be grabbed) and waits for changes by
// events, never by polling. Built as korvane-x11probe with the tests; not part of the program.
//
//   x11probe cover TIMEOUT_MS         wait for a mapped override-redirect window of root size; print its id
//   x11probe count-covers MS          count such windows mapped during MS milliseconds
//   x11probe covered                  exit 0 when such a window is mapped now, else 1
//   x11probe exec-to-cover PROGRAM ARGS...
//                                     start PROGRAM (left running) and print its pid and the
//                                     microseconds from just before its spawn to such a window mapped
//                                     and found so by the probe's look at the window tree
//   x11probe exec-to-map PROGRAM ARGS...
//                                     the same, printing "PID MAPPED FOUND own|parent RRGGBB": MAPPED the
//                                     microseconds to the arrival of the cover's MapNotify (or of
//                                     its parent overlay's, when the cover's came before the probe
//                                     watched the overlay), stamped on a connection of its own;
//                                     FOUND as exec-to-cover prints it; RRGGBB the root's pixel
//                                     at the centre, read just after FOUND (the cover's first picture)
//   x11probe popup TIMEOUT_MS         wait for a mapped override-redirect window smaller than the
//                                     root (a menu); print its X Y W H, exit 1 when none came
//   x11probe cursor-hidden            exit 0 when the pointer's image is fully transparent, else 1
//   x11probe pixel X Y                print the root window's pixel as RRGGBB
//   x11probe grab-free                exit 0 when the keyboard and pointer can be grabbed (released at once)
//   x11probe grabs-held               exit 0 when neither can be: another client holds both
//   x11probe ready-lag FIFO MS        the program's word on FIFO, timed against the cover's map
//   x11probe hold-grab MS             grab the keyboard, print "held", keep it for MS milliseconds
//   x11probe solid-png FILE W H RGB   write a W x H picture of one colour (hex RRGGBB); needs no display
//   x11probe png-pixel FILE X Y       print a PNG file's pixel as RRGGBB; needs no display
//   x11probe crop-png IN OUT RGB      write IN cut to the pixels not of colour RGB as OUT; needs no display
//   x11probe paint-root RGB           give the root window a background of one colour (hex RRGGBB)
//   x11probe make-window X Y W H RGB  create and map a plain window with a W/2 x H/2 square of the
//                                     inverse colour drawn in its middle (kept after the probe
//                                     ends, as a framework's window is); print its id
//   x11probe screenshot WIN W H L R   give WIN (an id or "root") a _SCREENSAVER_SCREENSHOT pixmap of
//                                     W x H, its left half colour L, its right half R
//   x11probe window-pixel WIN X Y     print the window's pixel as RRGGBB
//   x11probe geometry WIN             print the window's X Y W H (root coordinates)
//   x11probe capture WIN FILE         write what the window shows as a PNG file
//   x11probe resize WIN W H           resize the window
//   x11probe destroy WIN              destroy the window
//   x11probe input-mask WIN           print the input events any client selects on the window (hex)
//   x11probe icon WIN X Y             print _NET_WM_ICON's size and its pixel at X Y as WxH AARRGGBB
//   x11probe set-resources TEXT       make TEXT the server's resource database (RESOURCE_MANAGER)
//   x11probe wm-check self|stale      stand for a window manager: a window (kept after the probe ends)
//                                     that the root's _NET_SUPPORTING_WM_CHECK names and that names
//                                     itself (self), or one that does not (stale: a manager gone); print its id
//   x11probe focus-on WIN MS          wait until WIN has the input focus; exit 1 when it did not within MS
//                                     and print the window that has it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "find_cover.h"

namespace {

Display* dpy;
Window root;
int rootW, rootH;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsCover(Window w) { return CoversRoot(dpy, w); }

// The topmost child of the root for which `is` holds, or 0.
Window FindTopmost(bool (*is)(Window)) {
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, root, &r, &parent, &children, &n)) {
        for (unsigned i = n; i-- > 0 && !found;)
            if (is(children[i])) found = children[i];
        XFree(children);
    }
    return found;
}

Window FindCover() { return FindCoverWindow(dpy); }

// Map events of the cover's parent too: the root's children, and the overlay's once it is mapped.
void WatchMaps() {
    XSelectInput(dpy, root, SubstructureNotifyMask);
    if (Window overlay = MappedOverlay(dpy)) XSelectInput(dpy, overlay, SubstructureNotifyMask);
    XSync(dpy, False);
}

// Waits for the next event until the deadline; false when the deadline came.
bool NextEvent(XEvent& ev, long long deadline) {
    for (;;) {
        if (XPending(dpy)) {
            XNextEvent(dpy, &ev);
            return true;
        }
        long long left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

int Cover(long long timeoutMs) {
    WatchMaps();
    long long deadline = NowMs() + timeoutMs;
    Window w = FindCover();
    XEvent ev;
    while (!w && NextEvent(ev, deadline))
        if (ev.type == MapNotify) WatchMaps(), w = FindCover();
    if (!w) return 1;
    std::printf("0x%lx\n", w);
    return 0;
}

long long Micros(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since).count();
}

// The arrival of every MapNotify on the root and on each newly mapped child of it (an overlay),
// read on a connection of its own by a thread that does nothing else, so that no round trip of
// the probe's delays a stamp. Selecting on a new child costs no round trip.
class MapStamps {
public:
    explicit MapStamps(std::chrono::steady_clock::time_point start) : start_(start) {}
    ~MapStamps() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (d_) XCloseDisplay(d_);
    }
    bool Open() {
        if (!(d_ = XOpenDisplay(nullptr))) return false;
        XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
        XSync(d_, False);
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    int Fd() const { return d_ ? ConnectionNumber(d_) : -1; }
    // When the MapNotify of `w` arrived, or -1. The server has sent it by the time another
    // connection's look found the window mapped; the stamping thread is given a moment to read it.
    long long Of(Window w) {
        std::unique_lock<std::mutex> lock(mutex_);
        long long at = -1;
        seen_changed_.wait_for(lock, std::chrono::milliseconds(200), [&] {
            for (const auto& [window, stamp] : seen_)
                if (window == w) at = stamp;
            return at >= 0;
        });
        return at;
    }

private:
    void Run() {
        while (!stop_) {
            if (!XPending(d_)) {
                pollfd fd{ConnectionNumber(d_), POLLIN, 0};
                poll(&fd, 1, 20);
                continue;
            }
            XEvent ev;
            XNextEvent(d_, &ev);
            const long long at = Micros(start_);
            if (ev.type != MapNotify) continue;
            if (ev.xmap.event == DefaultRootWindow(d_)) XSelectInput(d_, ev.xmap.window, SubstructureNotifyMask), XFlush(d_);
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.emplace_back(ev.xmap.window, at);
            seen_changed_.notify_all();
        }
    }

    std::chrono::steady_clock::time_point start_;
    Display* d_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable seen_changed_;
    std::vector<std::pair<Window, long long>> seen_;
};

// Starts the program and waits for its cover. `found` is when the probe's own look at the window
// tree confirmed it (its round trips wait behind whatever the server does next for the program);
// `mapped` when the cover's MapNotify arrived (`own`), or, where the program mapped an overlay
// and then the cover in it before the stamping connection watched the overlay, the overlay's
// MapNotify (a little early); `first` the root's centre pixel just after `found`. Without
// `stamped`, `mapped` is left alone.
struct Watched {
    long long mapped = -1, found = -1;
    bool own = false;
    unsigned long first = 0;
};
unsigned long RootPixel(int x, int y);

int ExecAndWatch(char** argv, Watched& out, bool stamped) {
    WatchMaps();
    const auto start = std::chrono::steady_clock::now();
    MapStamps stamps(start);
    if (stamped && !stamps.Open()) return -1;
    // Spawned, not forked: a copy of the probe's address space (large for a sanitized build)
    // would be counted against the program. Neither of the probe's connections goes with it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ConnectionNumber(dpy));
    if (stamps.Fd() >= 0) posix_spawn_file_actions_addclose(&actions, stamps.Fd());
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    Window w = FindCover();
    XEvent ev;
    const long long deadline = NowMs() + 10000;
    while (!w && NextEvent(ev, deadline))
        if (ev.type == MapNotify) WatchMaps(), w = FindCover();
    if (!w) return -1;
    out.found = Micros(start);
    // What the cover showed first, read before its saver process can have drawn.
    out.first = RootPixel(rootW / 2, rootH / 2);
    if (!stamped) return pid;
    out.mapped = stamps.Of(w), out.own = out.mapped >= 0;
    if (!out.own) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, w, &r, &parent, &children, &n) && children) XFree(children);
        out.mapped = stamps.Of(parent);
    }
    return pid;
}

int ExecToCover(char** argv) {
    Watched w;
    const int pid = ExecAndWatch(argv, w, false);
    if (pid < 0) return 1;
    std::printf("%d %lld\n", pid, w.found);
    return 0;
}

int ExecToMap(char** argv) {
    Watched w;
    const int pid = ExecAndWatch(argv, w, true);
    if (pid < 0) return 1;
    std::printf("%d %lld %lld %s %06lx\n", pid, w.mapped, w.found, w.own ? "own" : "parent", w.first);
    return 0;
}

int Geometry(Window win);

// A mapped override-redirect window that does not cover the screen (a menu).
bool IsPopup(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.override_redirect && a.map_state == IsViewable && !IsCover(w);
}

// Waits for a popup and prints its geometry; 1 when none came in time.
int Popup(long long timeoutMs) {
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    long long deadline = NowMs() + timeoutMs;
    Window w = FindTopmost(IsPopup);
    XEvent ev;
    while (!w && NextEvent(ev, deadline))
        if (ev.type == MapNotify && IsPopup(ev.xmap.window)) w = ev.xmap.window;
    if (!w) return 1;
    return Geometry(w);
}

int CountCovers(long long ms) {
    WatchMaps();
    long long deadline = NowMs() + ms;
    int count = FindCover() ? 1 : 0;
    XEvent ev;
    // The overlay's own mapping counts: it hides every child of the root.
    while (NextEvent(ev, deadline))
        if (ev.type == MapNotify) count += IsCover(ev.xmap.window) ? 1 : 0, WatchMaps();
    std::printf("%d\n", count);
    return 0;
}

int CursorHidden() {
    XFixesCursorImage* image = XFixesGetCursorImage(dpy);
    if (!image) return 2;
    bool hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) hidden = false;
    XFree(image);
    return hidden ? 0 : 1;
}

// 0x1000000 (no colour) when it cannot be read.
unsigned long RootPixel(int x, int y) {
    XImage* image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0x1000000;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

int Pixel(int x, int y) {
    const unsigned long pixel = RootPixel(x, y);
    if (pixel > 0xFFFFFF) return 2;
    std::printf("%06lx\n", pixel);
    return 0;
}

// Tries both grabs and releases at once what it got.
void TryGrabs(bool& keyboard, bool& pointer) {
    keyboard = XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    pointer = XGrabPointer(dpy, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime) == GrabSuccess;
    XUngrabKeyboard(dpy, CurrentTime);
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
}

int GrabFree() {
    bool keyboard, pointer;
    TryGrabs(keyboard, pointer);
    return keyboard && pointer ? 0 : 1;
}

// Whether another client holds both grabs: neither the keyboard nor the pointer can be had.
int GrabsHeld() {
    bool keyboard, pointer;
    TryGrabs(keyboard, pointer);
    return !keyboard && !pointer ? 0 : 1;
}

// Watches the cover's map and the word on the FIFO together, each timed as it arrives; at the word
// prints "newline|closed MS covered|bare held|free": MS after the map (none: no map yet),
// whether a cover is mapped and whether both grabs are held at that moment.
int ReadyLag(const char* fifo, long long timeoutMs) {
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    const int fd = open(fifo, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return 2;
    const long long deadline = NowMs() + timeoutMs;
    long long mappedAt = FindCover() ? NowMs() : -1, wordAt = -1;
    bool newline = false;
    auto takeEvents = [&] {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && mappedAt < 0 && IsCover(ev.xmap.window)) mappedAt = NowMs();
        }
    };
    while (wordAt < 0 && NowMs() < deadline) {
        takeEvents();
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {fd, POLLIN, 0}};
        poll(fds, 2, 50);
        if (!(fds[1].revents & (POLLIN | POLLHUP))) continue;
        char c;
        const ssize_t n = read(fd, &c, 1);
        // A hang-up is reported only once a writer has come and gone.
        if (n == 1) newline = c == '\n', wordAt = NowMs();
        else if (n == 0 && (fds[1].revents & POLLHUP)) wordAt = NowMs();
    }
    close(fd);
    // A map that came with the word, not yet read: the server has sent it before this round trip ends.
    XSync(dpy, False);
    takeEvents();
    if (wordAt < 0) return 1;
    bool keyboard, pointer;
    TryGrabs(keyboard, pointer);
    const std::string lag = mappedAt < 0 ? "none" : std::to_string(wordAt - mappedAt);
    std::printf("%s %s %s %s\n", newline ? "newline" : "closed", lag.c_str(), FindCover() ? "covered" : "bare",
                !keyboard && !pointer ? "held" : "free");
    return 0;
}

int HoldGrab(long long ms) {
    if (XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return 1;
    XSync(dpy, False);
    std::printf("held\n");
    std::fflush(stdout);
    long long deadline = NowMs() + ms;
    XEvent ev;
    while (NextEvent(ev, deadline)) {
    }
    return 0;
}

bool WriteRgbPng(const char* file, int w, int h, const std::vector<png_byte>& px) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file, 0, px.data(), 0, nullptr) != 0;
}

bool ReadRgbPng(const char* file, int& w, int& h, std::vector<png_byte>& px) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return false;
    image.format = PNG_FORMAT_RGB;
    px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
    w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    return true;
}

int SolidPng(const char* file, int w, int h, unsigned long rgb) {
    std::vector<png_byte> px(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = static_cast<png_byte>(rgb >> 16);
        px[i + 1] = static_cast<png_byte>(rgb >> 8);
        px[i + 2] = static_cast<png_byte>(rgb);
    }
    return WriteRgbPng(file, w, h, px) ? 0 : 1;
}

int PngPixel(const char* file, int x, int y) {
    int w = 0, h = 0;
    std::vector<png_byte> px;
    if (!ReadRgbPng(file, w, h, px) || x < 0 || y < 0 || x >= w || y >= h) return 2;
    const png_byte* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    std::printf("%02x%02x%02x\n", p[0], p[1], p[2]);
    return 0;
}

// Cuts a PNG down to the smallest rectangle that holds every pixel not of colour `rgb` (a
// dialog on a plain screen, as a screenshot of it alone).
int CropPng(const char* in, const char* out, unsigned long rgb) {
    int w = 0, h = 0;
    std::vector<png_byte> px;
    if (!ReadRgbPng(in, w, h, px)) return 2;
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const png_byte* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            if (((unsigned long)p[0] << 16 | p[1] << 8 | p[2]) == rgb) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return 1;
    std::vector<png_byte> cut;
    for (int y = top; y <= bottom; ++y)
        cut.insert(cut.end(), &px[(static_cast<size_t>(y) * w + left) * 3], &px[(static_cast<size_t>(y) * w + right + 1) * 3]);
    return WriteRgbPng(out, right - left + 1, bottom - top + 1, cut) ? 0 : 1;
}

int PaintRoot(unsigned long rgb) {
    XSetWindowBackground(dpy, root, rgb);  // a 24-bit TrueColor pixel is its RGB value
    XClearWindow(dpy, root);
    XSync(dpy, False);
    return 0;
}

Window Named(const char* text) {
    if (!std::strcmp(text, "root")) return root;
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

int MakeWindow(int x, int y, int w, int h, unsigned long rgb) {
    // Kept when we disconnect, as the window of a framework that runs on is.
    XSetCloseDownMode(dpy, RetainPermanent);
    Window win = XCreateSimpleWindow(dpy, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0, rgb);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    XChangeWindowAttributes(dpy, win, CWOverrideRedirect, &attrs);
    XSelectInput(dpy, win, ExposureMask);
    XMapWindow(dpy, win);
    XEvent ev;
    do XWindowEvent(dpy, win, ExposureMask, &ev);
    while (ev.xexpose.count != 0);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    XSetForeground(dpy, gc, ~rgb & 0xFFFFFF);
    XFillRectangle(dpy, win, gc, w / 4, h / 4, static_cast<unsigned>(w / 2), static_cast<unsigned>(h / 2));
    XFreeGC(dpy, gc);
    XSelectInput(dpy, win, 0);
    XSync(dpy, False);
    std::printf("0x%lx\n", win);
    return 0;
}

int Screenshot(Window holder, int w, int h, unsigned long left, unsigned long right) {
    XSetCloseDownMode(dpy, RetainPermanent);
    Pixmap pixmap = XCreatePixmap(dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                  static_cast<unsigned>(DefaultDepth(dpy, DefaultScreen(dpy))));
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XSetForeground(dpy, gc, left);
    XFillRectangle(dpy, pixmap, gc, 0, 0, static_cast<unsigned>(w / 2), static_cast<unsigned>(h));
    XSetForeground(dpy, gc, right);
    XFillRectangle(dpy, pixmap, gc, w / 2, 0, static_cast<unsigned>(w - w / 2), static_cast<unsigned>(h));
    XFreeGC(dpy, gc);
    XChangeProperty(dpy, holder, XInternAtom(dpy, "_SCREENSAVER_SCREENSHOT", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pixmap), 1);
    XSync(dpy, False);
    return 0;
}

int WindowPixel(Window win, int x, int y) {
    XImage* image = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 2;
    std::printf("%06lx\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return 0;
}

// What window `win` shows, as a PNG file.
int Capture(Window win, const char* file) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return 2;
    XImage* image = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                              ZPixmap);
    if (!image) return 2;
    std::vector<png_byte> px;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            px.insert(px.end(), {static_cast<png_byte>(v >> 16), static_cast<png_byte>(v >> 8), static_cast<png_byte>(v)});
        }
    XDestroyImage(image);
    return WriteRgbPng(file, a.width, a.height, px) ? 0 : 1;
}

int Geometry(Window win) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return 2;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, win, root, 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, a.width, a.height);
    return 0;
}

int InputMask(Window win) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a)) return 2;
    const long input = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ButtonMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | KeymapStateMask;
    std::printf("%lx\n", a.all_event_masks & input);
    return 0;
}

int Icon(Window win, int x, int y) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success || !data || format != 32 || count < 2) {
        if (data) XFree(data);
        return 1;
    }
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
    const unsigned long w = v[0], h = v[1];
    int rc = 1;
    if (count == 2 + w * h && x >= 0 && y >= 0 && static_cast<unsigned long>(x) < w && static_cast<unsigned long>(y) < h) {
        std::printf("%lux%lu %08lx\n", w, h, v[2 + static_cast<unsigned long>(y) * w + x] & 0xFFFFFFFF);
        rc = 0;
    }
    XFree(data);
    return rc;
}

int SetResources(const char* text) {
    XChangeProperty(dpy, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    XSync(dpy, False);
    return 0;
}

int WmCheck(bool self) {
    XSetCloseDownMode(dpy, RetainPermanent);
    Window w = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);  // never mapped, as a manager's is
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(dpy, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    if (self) XChangeProperty(dpy, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    XSync(dpy, False);
    std::printf("0x%lx\n", w);
    return 0;
}

Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus;
}

int FocusOn(Window win, long long timeoutMs) {
    XSelectInput(dpy, win, FocusChangeMask);
    XSync(dpy, False);
    long long deadline = NowMs() + timeoutMs;
    XEvent ev;
    while (Focus() != win)
        if (!NextEvent(ev, deadline)) {
            std::printf("0x%lx\n", Focus());
            return 1;
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (!std::strcmp(argv[1], "png-pixel") && argc == 5) return PngPixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (!std::strcmp(argv[1], "crop-png") && argc == 5) return CropPng(argv[2], argv[3], std::strtoul(argv[4], nullptr, 16));
    if (!std::strcmp(argv[1], "solid-png") && argc == 6)
        return SolidPng(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 16));
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "x11probe: cannot open display\n");
        return 2;
    }
    root = DefaultRootWindow(dpy);
    rootW = DisplayWidth(dpy, DefaultScreen(dpy));
    rootH = DisplayHeight(dpy, DefaultScreen(dpy));
    const char* cmd = argv[1];
    auto arg = [&](int i) { return i < argc ? std::atoll(argv[i]) : 0; };
    int rc = 2;
    if (!std::strcmp(cmd, "cover")) rc = Cover(arg(2));
    else if (!std::strcmp(cmd, "count-covers")) rc = CountCovers(arg(2));
    else if (!std::strcmp(cmd, "exec-to-cover") && argc > 2) rc = ExecToCover(argv + 2);
    else if (!std::strcmp(cmd, "exec-to-map") && argc > 2) rc = ExecToMap(argv + 2);
    else if (!std::strcmp(cmd, "covered")) rc = FindCover() ? 0 : 1;
    else if (!std::strcmp(cmd, "popup")) rc = Popup(arg(2));
    else if (!std::strcmp(cmd, "cursor-hidden")) rc = CursorHidden();
    else if (!std::strcmp(cmd, "pixel")) rc = Pixel(static_cast<int>(arg(2)), static_cast<int>(arg(3)));
    else if (!std::strcmp(cmd, "grab-free")) rc = GrabFree();
    else if (!std::strcmp(cmd, "grabs-held")) rc = GrabsHeld();
    else if (!std::strcmp(cmd, "ready-lag") && argc == 4) rc = ReadyLag(argv[2], arg(3));
    else if (!std::strcmp(cmd, "hold-grab")) rc = HoldGrab(arg(2));
    else if (!std::strcmp(cmd, "paint-root") && argc == 3) rc = PaintRoot(std::strtoul(argv[2], nullptr, 16));
    else if (!std::strcmp(cmd, "make-window") && argc == 7)
        rc = MakeWindow(static_cast<int>(arg(2)), static_cast<int>(arg(3)), static_cast<int>(arg(4)),
                        static_cast<int>(arg(5)), std::strtoul(argv[6], nullptr, 16));
    else if (!std::strcmp(cmd, "screenshot") && argc == 7)
        rc = Screenshot(Named(argv[2]), static_cast<int>(arg(3)), static_cast<int>(arg(4)),
                        std::strtoul(argv[5], nullptr, 16), std::strtoul(argv[6], nullptr, 16));
    else if (!std::strcmp(cmd, "window-pixel") && argc == 5)
        rc = WindowPixel(Named(argv[2]), static_cast<int>(arg(3)), static_cast<int>(arg(4)));
    else if (!std::strcmp(cmd, "geometry") && argc == 3) rc = Geometry(Named(argv[2]));
    else if (!std::strcmp(cmd, "capture") && argc == 4) rc = Capture(Named(argv[2]), argv[3]);
    else if (!std::strcmp(cmd, "resize") && argc == 5) {
        XResizeWindow(dpy, Named(argv[2]), static_cast<unsigned>(arg(3)), static_cast<unsigned>(arg(4)));
        XSync(dpy, False);
        rc = 0;
    } else if (!std::strcmp(cmd, "destroy") && argc == 3) {
        XDestroyWindow(dpy, Named(argv[2]));
        XSync(dpy, False);
        rc = 0;
    } else if (!std::strcmp(cmd, "input-mask") && argc == 3) rc = InputMask(Named(argv[2]));
    else if (!std::strcmp(cmd, "icon") && argc == 5)
        rc = Icon(Named(argv[2]), static_cast<int>(arg(3)), static_cast<int>(arg(4)));
    else if (!std::strcmp(cmd, "set-resources") && argc == 3) rc = SetResources(argv[2]);
    else if (!std::strcmp(cmd, "wm-check") && argc == 3) rc = WmCheck(!std::strcmp(argv[2], "self"));
    else if (!std::strcmp(cmd, "focus-on") && argc == 4) rc = FocusOn(Named(argv[2]), arg(3));
    XCloseDisplay(dpy);
    return rc;
}
