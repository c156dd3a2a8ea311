// A small X client for the end-to-end scripts: looks at the display the way a user would (is the
// screen covered, is the pointer visible, can the keyboard be grabbed) and waits for changes by
// events, never by polling. Built by scripts/e2e_lib.sh; not part of the program.
//
//   x11probe cover TIMEOUT_MS         wait for a mapped override-redirect window of root size; print its id
//   x11probe count-covers MS          count such windows mapped during MS milliseconds
//   x11probe covered                  exit 0 when such a window is mapped now, else 1
//   x11probe cursor-hidden            exit 0 when the pointer's image is fully transparent, else 1
//   x11probe pixel X Y                print the root window's pixel as RRGGBB
//   x11probe grab-free                exit 0 when the keyboard and pointer can be grabbed (released at once)
//   x11probe hold-grab MS             grab the keyboard, print "held", keep it for MS milliseconds
//   x11probe solid-png FILE W H RGB   write a W x H picture of one colour (hex RRGGBB); needs no display
//   x11probe png-pixel FILE X Y       print a PNG file's pixel as RRGGBB; needs no display
//   x11probe paint-root RGB           give the root window a background of one colour (hex RRGGBB)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

Display* dpy;
Window root;
int rootW, rootH;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsCover(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return false;
    return a.override_redirect && a.map_state == IsViewable && a.x <= 0 && a.y <= 0 && a.x + a.width >= rootW &&
           a.y + a.height >= rootH;
}

Window FindCover() {
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, root, &r, &parent, &children, &n)) {
        for (unsigned i = n; i-- > 0 && !found;)
            if (IsCover(children[i])) found = children[i];
        XFree(children);
    }
    return found;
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
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    long long deadline = NowMs() + timeoutMs;
    Window w = FindCover();
    XEvent ev;
    while (!w && NextEvent(ev, deadline))
        if (ev.type == MapNotify && IsCover(ev.xmap.window)) w = ev.xmap.window;
    if (!w) return 1;
    std::printf("0x%lx\n", w);
    return 0;
}

int CountCovers(long long ms) {
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    long long deadline = NowMs() + ms;
    int count = FindCover() ? 1 : 0;
    XEvent ev;
    while (NextEvent(ev, deadline))
        if (ev.type == MapNotify && IsCover(ev.xmap.window)) ++count;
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

int Pixel(int x, int y) {
    XImage* image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 2;
    std::printf("%06lx\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return 0;
}

int GrabFree() {
    bool keyboard = XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    bool pointer = XGrabPointer(dpy, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                CurrentTime) == GrabSuccess;
    XUngrabKeyboard(dpy, CurrentTime);
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
    return keyboard && pointer ? 0 : 1;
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

int SolidPng(const char* file, int w, int h, unsigned long rgb) {
    std::vector<png_byte> px(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = static_cast<png_byte>(rgb >> 16);
        px[i + 1] = static_cast<png_byte>(rgb >> 8);
        px[i + 2] = static_cast<png_byte>(rgb);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file, 0, px.data(), 0, nullptr) ? 0 : 1;
}

int PngPixel(const char* file, int x, int y) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return 2;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return 2;
    if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height)) return 2;
    const png_byte* p = &px[(static_cast<size_t>(y) * image.width + x) * 3];
    std::printf("%02x%02x%02x\n", p[0], p[1], p[2]);
    return 0;
}

int PaintRoot(unsigned long rgb) {
    XSetWindowBackground(dpy, root, rgb);  // a 24-bit TrueColor pixel is its RGB value
    XClearWindow(dpy, root);
    XSync(dpy, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (!std::strcmp(argv[1], "png-pixel") && argc == 5) return PngPixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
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
    else if (!std::strcmp(cmd, "covered")) rc = FindCover() ? 0 : 1;
    else if (!std::strcmp(cmd, "cursor-hidden")) rc = CursorHidden();
    else if (!std::strcmp(cmd, "pixel")) rc = Pixel(static_cast<int>(arg(2)), static_cast<int>(arg(3)));
    else if (!std::strcmp(cmd, "grab-free")) rc = GrabFree();
    else if (!std::strcmp(cmd, "hold-grab")) rc = HoldGrab(arg(2));
    else if (!std::strcmp(cmd, "paint-root") && argc == 3) rc = PaintRoot(std::strtoul(argv[2], nullptr, 16));
    XCloseDisplay(dpy);
    return rc;
}
