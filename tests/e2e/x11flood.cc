// Floods the X server with random input through XTest, as a hostile client or a cat on the
// keyboard would: keys with random modifiers, buttons 1 to 9 (the wheel included) and large
// pointer jumps. Every press is released again, so the keyboard is left as it was found.
//
//   x11flood COUNT SEED     sends about COUNT events, then prints "sent N"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

uint32_t g_next = 1;

uint32_t Random(uint32_t n) {
    g_next = g_next * 1103515245u + 12345u;
    return ((g_next / 65536u) % 32768u) % n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: x11flood COUNT SEED\n", stderr);
        return 2;
    }
    const long count = std::atol(argv[1]);
    g_next = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    Display* d = XOpenDisplay(nullptr);
    int ev, er, major, minor;
    if (!d || !XTestQueryExtension(d, &ev, &er, &major, &minor)) {
        std::fputs("x11flood: no display with XTest\n", stderr);
        return 1;
    }
    int minKey = 8, maxKey = 255;
    XDisplayKeycodes(d, &minKey, &maxKey);
    const KeyCode modifiers[3] = {XKeysymToKeycode(d, XK_Shift_L), XKeysymToKeycode(d, XK_Control_L),
                                  XKeysymToKeycode(d, XK_Alt_L)};
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    long sent = 0;
    while (sent < count) {
        switch (Random(3)) {
            case 0: {
                const uint32_t mods = Random(8);
                const auto key = static_cast<KeyCode>(minKey + static_cast<int>(Random(static_cast<uint32_t>(maxKey - minKey + 1))));
                for (int m = 0; m < 3; ++m)
                    if (mods & (1u << m) && modifiers[m]) XTestFakeKeyEvent(d, modifiers[m], True, CurrentTime), ++sent;
                XTestFakeKeyEvent(d, key, True, CurrentTime);
                XTestFakeKeyEvent(d, key, False, CurrentTime);
                sent += 2;
                for (int m = 2; m >= 0; --m)
                    if (mods & (1u << m) && modifiers[m]) XTestFakeKeyEvent(d, modifiers[m], False, CurrentTime), ++sent;
                break;
            }
            case 1: {
                const unsigned button = 1 + Random(9);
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
        if (sent % 512 < 4) XFlush(d);
    }
    XSync(d, False);
    std::printf("sent %ld\n", sent);
    XCloseDisplay(d);
    return 0;
}
