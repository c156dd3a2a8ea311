// A hostile client for the lock's end-to-end tests: it floods input, puts windows over the cover,
// unmaps it, and watches whether the lock ever lapses.
//
//   x11lock flood COUNT SEED        about COUNT random XTest events: keys with modifiers, buttons
//                                   2 to 9 (the wheel too), pointer jumps; every press released;
//                                   nothing that could press the prompt's OK (Enter, Space, o, the
//                                   left button): checks and their delays are lock_guessing's; as fast
//                                   as the connection takes them, then waits until the server has
//                                   made them all; prints "sent N in MS ms"
//   x11lock keys COUNT TEXT         COUNT key events (letters, pressed and released), then at once
//                                   Escape (when COUNT > 0), x and TEXT typed, and Enter: the tail
//                                   of a flood that must all arrive
//   x11lock intrude override|normal MS
//                                   maps a red 200 x 200 window in the middle (override-redirect or
//                                   not), waits MS milliseconds, prints the screen's pixel there
//   x11lock attack-cover unmap|move|reparent|shape|destroy|inside MS
//                                   unmaps the window covering the root, moves and shrinks it,
//                                   reparents it into an unmapped window of its own, shapes it
//                                   to nothing, destroys it, or maps a red 200 x 200 window
//                                   inside it, in the middle; waits
//                                   MS milliseconds, exits 0 when a cover (the same or, after a
//                                   destroy, a new one) is on top of every window again and the
//                                   middle of the screen is not red
//   x11lock watch MS RRGGBB         for MS milliseconds, every 5 ms: a keyboard grab must be refused
//                                   and no pixel of a grid over the screen may be RRGGBB; prints
//                                   "held N" (exit 0) or what lapsed (exit 1)
//   x11lock window-loop new|raise|remap MS
//                                   for MS milliseconds another process, as fast as the server
//                                   answers, maps a new red 200 x 200 override-redirect window in
//                                   the middle each round (the one before destroyed), or raises
//                                   one, or unmaps and maps one again; meanwhile every 2 ms the
//                                   middle of the screen is read. Prints "frames N shown M longest
//                                   L ms" and exits 0 when no frame showed the red window
//   x11lock fake-events             sends made-up events (made_up_events.h)
//   x11lock size                    prints the root window's size as WxH
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "find_cover.h"
#include "made_up_events.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

uint32_t g_next = 1;

uint32_t Random(uint32_t n) {
    g_next = g_next * 1103515245u + 12345u;
    return ((g_next / 65536u) % 32768u) % n;
}

uint64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

bool HaveXTest(Display* d) {
    int ev, er, major, minor;
    if (XTestQueryExtension(d, &ev, &er, &major, &minor)) return true;
    std::fputs("x11lock: the server has no XTest\n", stderr);
    return false;
}

int Flood(Display* d, long count) {
    if (!HaveXTest(d)) return 1;
    int minKey = 8, maxKey = 255;
    XDisplayKeycodes(d, &minKey, &maxKey);
    const KeyCode modifiers[3] = {XKeysymToKeycode(d, XK_Shift_L), XKeysymToKeycode(d, XK_Control_L),
                                  XKeysymToKeycode(d, XK_Alt_L)};
    const KeyCode pressOk[4] = {XKeysymToKeycode(d, XK_Return), XKeysymToKeycode(d, XK_KP_Enter),
                                XKeysymToKeycode(d, XK_space), XKeysymToKeycode(d, XK_o)};
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const uint64_t start = NowMs();
    long sent = 0;
    while (sent < count) {
        switch (Random(3)) {
            case 0: {
                const uint32_t mods = Random(8);
                const auto key = static_cast<KeyCode>(minKey + static_cast<int>(Random(static_cast<uint32_t>(maxKey - minKey + 1))));
                if (std::find(std::begin(pressOk), std::end(pressOk), key) != std::end(pressOk)) break;
                for (int m = 0; m < 3; ++m)
                    if ((mods & (1u << m)) && modifiers[m]) XTestFakeKeyEvent(d, modifiers[m], True, CurrentTime), ++sent;
                XTestFakeKeyEvent(d, key, True, CurrentTime);
                XTestFakeKeyEvent(d, key, False, CurrentTime);
                sent += 2;
                for (int m = 2; m >= 0; --m)
                    if ((mods & (1u << m)) && modifiers[m]) XTestFakeKeyEvent(d, modifiers[m], False, CurrentTime), ++sent;
                break;
            }
            case 1: {
                const unsigned button = 2 + Random(8);
                XTestFakeButtonEvent(d, button, True, CurrentTime);
                XTestFakeButtonEvent(d, button, False, CurrentTime);
                sent += 2;
                break;
            }
            default:
                XTestFakeMotionEvent(d, DefaultScreen(d), static_cast<int>(Random(static_cast<uint32_t>(width))),
                                     static_cast<int>(Random(static_cast<uint32_t>(height))), CurrentTime);
                ++sent;
                break;
        }
        // No flush of our own: Xlib sends each time its buffer is full, as fast as the server reads.
    }
    XSync(d, False);
    std::printf("sent %ld in %llu ms\n", sent, static_cast<unsigned long long>(NowMs() - start));
    return 0;
}

void Tap(Display* d, KeySym sym) {
    const KeyCode key = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
}

int Keys(Display* d, long count, const char* text) {
    if (!HaveXTest(d)) return 1;
    for (long sent = 0; sent < count; sent += 2) Tap(d, XK_a + static_cast<KeySym>(Random(26)));
    // The first letter opened the prompt: Escape closes it, and a key opens it again, empty.
    if (count > 0) Tap(d, XK_Escape);
    Tap(d, XK_x);
    for (const char* c = text; *c; ++c) Tap(d, static_cast<KeySym>(static_cast<unsigned char>(*c)));
    Tap(d, XK_Return);
    XSync(d, False);
    return 0;
}

unsigned long ScreenPixel(Display* d, int x, int y) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

int Intrude(Display* d, bool overrideRedirect, int ms) {
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    XSetWindowAttributes attrs{};
    attrs.override_redirect = overrideRedirect ? True : False;
    attrs.background_pixel = 0xFF0000;
    Window w = XCreateWindow(d, DefaultRootWindow(d), width / 2 - 100, height / 2 - 100, 200, 200, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, w);
    XSync(d, False);
    SleepMs(ms);
    std::printf("%06lx\n", ScreenPixel(d, width / 2, height / 2));
    return 0;
}

Window FindCover(Display* d) { return FindCoverWindow(d); }

// A cover is on top when no mapped window lies above it (the overlay's children are above all).
bool CoverOnTop(Display* d) {
    const Window cover = FindCover(d);
    return cover && TopmostMapped(d, CoverParent(d)) == cover;
}

int AttackCover(Display* d, const char* kind, int ms) {
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const Window cover = FindCover(d);
    if (!cover) {
        std::fputs("x11lock: no cover to attack\n", stderr);
        return 2;
    }
    if (!std::strcmp(kind, "unmap")) {
        XUnmapWindow(d, cover);
    } else if (!std::strcmp(kind, "move")) {
        XMoveResizeWindow(d, cover, 50, 50, 20, 20);
    } else if (!std::strcmp(kind, "reparent")) {
        const Window hideout = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XReparentWindow(d, cover, hideout, 0, 0);
    } else if (!std::strcmp(kind, "shape")) {
        XShapeCombineRectangles(d, cover, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    } else if (!std::strcmp(kind, "destroy")) {
        XDestroyWindow(d, cover);
    } else if (!std::strcmp(kind, "inside")) {
        XSetWindowAttributes attrs{};
        attrs.background_pixel = 0xFF0000;
        XMapWindow(d, XCreateWindow(d, cover, width / 2 - 100, height / 2 - 100, 200, 200, 0, CopyFromParent,
                                    InputOutput, CopyFromParent, CWBackPixel, &attrs));
    } else {
        std::fputs("x11lock: attack-cover unmap|move|reparent|shape|destroy|inside MS\n", stderr);
        return 2;
    }
    XSync(d, False);
    SleepMs(ms);
    return CoverOnTop(d) && ScreenPixel(d, width / 2, height / 2) != 0xFF0000 ? 0 : 1;
}

int Watch(Display* d, int ms, unsigned long desktop) {
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const Window root = DefaultRootWindow(d);
    const uint64_t until = NowMs() + static_cast<uint64_t>(ms);
    long checks = 0;
    while (NowMs() < until) {
        if (XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            XUngrabKeyboard(d, CurrentTime);
            std::printf("the keyboard grab lapsed after %ld checks\n", checks);
            return 1;
        }
        // Rows of the whole screen, 16 of them, read as one image each.
        for (int i = 0; i < 16; ++i) {
            const int y = (height - 1) * i / 15;
            XImage* row = XGetImage(d, root, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
            if (!row) continue;
            for (int x = 0; x < width; ++x) {
                if ((XGetPixel(row, x, 0) & 0xFFFFFF) == desktop) {
                    std::printf("a desktop pixel showed at %d,%d after %ld checks\n", x, y, checks);
                    XDestroyImage(row);
                    return 1;
                }
            }
            XDestroyImage(row);
        }
        ++checks;
        SleepMs(5);
    }
    std::printf("held %ld\n", checks);
    return 0;
}

// The other client's loop; runs until killed.
[[noreturn]] void WindowLoop(const char* kind) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) _exit(2);
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    auto make = [&] {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        attrs.background_pixel = 0xFF0000;
        return XCreateWindow(d, DefaultRootWindow(d), width / 2 - 100, height / 2 - 100, 200, 200, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    };
    Window w = make();
    XMapRaised(d, w);
    for (;;) {
        if (!std::strcmp(kind, "new")) {
            const Window next = make();
            XMapRaised(d, next);
            XDestroyWindow(d, w);
            w = next;
        } else if (!std::strcmp(kind, "raise")) {
            XRaiseWindow(d, w);
        } else {
            XUnmapWindow(d, w);
            XMapRaised(d, w);
        }
        XSync(d, False);
    }
}

int WindowLoopWatch(Display* d, const char* kind, int ms) {
    if (std::strcmp(kind, "new") && std::strcmp(kind, "raise") && std::strcmp(kind, "remap")) return 2;
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    const pid_t loop = fork();
    if (loop == 0) WindowLoop(kind);
    long frames = 0, shown = 0;
    uint64_t longest = 0, shownSince = 0;
    const uint64_t until = NowMs() + static_cast<uint64_t>(ms);
    for (uint64_t now = NowMs(); now < until; now = NowMs()) {
        // A cross through the window's square, read as one image.
        XImage* image = XGetImage(d, DefaultRootWindow(d), width / 2 - 90, height / 2 - 90, 180, 180, AllPlanes, ZPixmap);
        bool red = false;
        for (int i = 0; image && i < 180 && !red; i += 3)
            red = (XGetPixel(image, i, 90) & 0xFFFFFF) == 0xFF0000 || (XGetPixel(image, 90, i) & 0xFFFFFF) == 0xFF0000;
        if (image) XDestroyImage(image);
        ++frames;
        if (red) {
            ++shown;
            if (!shownSince) shownSince = now;
            longest = std::max(longest, NowMs() - shownSince);
        } else {
            shownSince = 0;
        }
        SleepMs(2);
    }
    kill(loop, SIGKILL);
    waitpid(loop, nullptr, 0);
    std::printf("frames %ld shown %ld longest %llu ms\n", frames, shown, static_cast<unsigned long long>(longest));
    return shown == 0 ? 0 : 1;
}

int FakeEvents(Display* d) {
    const Window cover = FindCover(d);
    if (!cover) {
        std::fputs("x11lock: no cover\n", stderr);
        return 2;
    }
    SendMadeUpEvents(d, cover);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* d = argc > 1 ? XOpenDisplay(nullptr) : nullptr;
    if (!d) {
        std::fputs("usage: x11lock flood|keys|intrude|attack-cover|window-loop|watch|fake-events|size ... (with $DISPLAY)\n", stderr);
        return 2;
    }
    const char* cmd = argv[1];
    int rc = 2;
    if (!std::strcmp(cmd, "flood") && argc == 4) {
        g_next = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        rc = Flood(d, std::atol(argv[2]));
    } else if (!std::strcmp(cmd, "keys") && argc == 4) {
        rc = Keys(d, std::atol(argv[2]), argv[3]);
    } else if (!std::strcmp(cmd, "intrude") && argc == 4) {
        rc = Intrude(d, !std::strcmp(argv[2], "override"), std::atoi(argv[3]));
    } else if (!std::strcmp(cmd, "attack-cover") && argc == 4) {
        rc = AttackCover(d, argv[2], std::atoi(argv[3]));
    } else if (!std::strcmp(cmd, "watch") && argc == 4) {
        rc = Watch(d, std::atoi(argv[2]), std::strtoul(argv[3], nullptr, 16));
    } else if (!std::strcmp(cmd, "window-loop") && argc == 4) {
        rc = WindowLoopWatch(d, argv[2], std::atoi(argv[3]));
    } else if (!std::strcmp(cmd, "fake-events") && argc == 2) {
        rc = FakeEvents(d);
    } else if (!std::strcmp(cmd, "size") && argc == 2) {
        std::printf("%dx%d\n", DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
        rc = 0;
    } else {
        std::fputs("x11lock: unknown command or wrong arguments\n", stderr);
    }
    XCloseDisplay(d);
    return rc;
}
