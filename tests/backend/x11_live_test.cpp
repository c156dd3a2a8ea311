// The X11 back end on an Xvfb of its own: the hold on the display against another client that
// works against it, waking on a descriptor beside the display, and the monitor a lone dialog is
// centred on. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include "platform/backend/x11/connection.h"
#include "platform/backend/x11/monitors.h"
#include "platform/backend/x11/x11.h"
#include "tests/e2e/find_cover.h"
#include "tests/e2e/made_up_events.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace win::backend::x11 {
namespace {

// An Xvfb on a display number it picks itself; DISPLAY names it while it runs.
class Xvfb {
public:
    ~Xvfb() {
        if (other_) XCloseDisplay(other_);
        if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
        if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
        else unsetenv("DISPLAY");
    }

    static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // `args` come after the display's own options. Opens a connection of another client (other()).
    bool Start(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::vector<std::string> all = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1), dup2(null, 2);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        pollfd fd{fds[0], POLLIN, 0};
        while (poll(&fd, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        if (const char* was = std::getenv("DISPLAY")) saved_ = was;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        other_ = XOpenDisplay(nullptr);
        return other_ != nullptr;
    }

    Display* other() const { return other_; }

private:
    pid_t pid_ = -1;
    Display* other_ = nullptr;
    std::optional<std::string> saved_;  // DISPLAY as it was before
};

#define START_XVFB(xvfb, ...)                                            \
    do {                                                                 \
        if (!Xvfb::Installed()) GTEST_SKIP() << "Xvfb is not installed"; \
        ASSERT_TRUE((xvfb).Start({__VA_ARGS__})) << "Xvfb did not start"; \
    } while (0)

std::unique_ptr<Backend> Open() {
    X11Options options;
    options.programName = "korvane-test";
    std::string error;
    auto backend = OpenX11(std::move(options), error);
    EXPECT_TRUE(backend) << error;
    return backend;
}

// --- The hold ------------------------------------------------------------------------------------

constexpr uint32_t kPicture = 0x2468AC;  // what the screen holds: never the desktop's colour

// Opened, the desktop captured, locked and covered, as the locker does it; null when any step failed.
std::unique_ptr<Backend> OpenCovered() {
    auto backend = Open();
    if (!backend) return nullptr;
    backend->CaptureDesktop();
    std::string error;
    const bool covered = backend->Lock(error) && backend->Cover(error);
    EXPECT_TRUE(covered) << error;
    return covered ? std::move(backend) : nullptr;
}

void Fill(Surface& s, uint32_t colour) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.row(y)[x] = colour;
}

struct Geometry {
    int x = -1, y = -1;
    unsigned width = 0, height = 0, border = 1;
};

// Each case runs on a server with Composite (the cover lives in its overlay window) and on one
// without (the cover is a child of the root).
class HoldTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) START_XVFB(xvfb_, "-screen", "0", "320x240x24");
        else START_XVFB(xvfb_, "-screen", "0", "320x240x24", "-extension", "Composite");
        Start();
        // The cover is where the server's kind says.
        ASSERT_EQ(MappedOverlay(d_) != 0, GetParam());
    }

    // The back end covers the screen, which holds the picture.
    void Start() {
        d_ = xvfb_.other();
        root_ = DefaultRootWindow(d_);
        backend_ = Open();
        ASSERT_TRUE(backend_);
        backend_->CaptureDesktop();
        Fill(backend_->Screen(), kPicture);
        std::string error;
        ASSERT_TRUE(backend_->Lock(error)) << error;
        ASSERT_TRUE(backend_->Cover(error)) << error;
        cover_ = Cover();
        ASSERT_NE(cover_, 0u);
    }

    // The topmost mapped child of the cover's parent (Composite's overlay where it is mapped, else
    // the root), when it is an override-redirect window of the root's size at (0, 0); else 0.
    Window Cover() {
        const Window top = TopmostMapped(d_, CoverParent(d_));
        XWindowAttributes screen, a;
        XGetWindowAttributes(d_, root_, &screen);
        if (!top || !XGetWindowAttributes(d_, top, &a)) return 0;
        return a.override_redirect && a.x == 0 && a.y == 0 && a.width == screen.width && a.height == screen.height &&
                       a.border_width == 0
                   ? top
                   : 0;
    }

    uint32_t Pixel(int x, int y) {
        XImage* image = XGetImage(d_, root_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFF;
        const auto p = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return p;
    }

    // The back end runs its loop until `done` holds (true) or two seconds pass (false); the
    // events it returns are kept.
    bool RunUntil(const std::function<bool()>& done) {
        const uint64_t until = backend_->Now() + 2000;
        while (backend_->Now() < until) {
            Event ev;
            while (backend_->Wait(ev, backend_->Now() + 10)) events_.push_back(ev);
            if (done()) return true;
        }
        return false;
    }

    // The screen is covered by a cover on top that shows the picture.
    bool Held() { return Cover() != 0 && Pixel(160, 120) == kPicture && Pixel(5, 235) == kPicture; }

    Window MakeWindow(bool overrideRedirect, bool map) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = overrideRedirect;
        attrs.background_pixel = 0xFF0000;
        Window w = XCreateWindow(d_, root_, 100, 80, 120, 80, 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attrs);
        if (map) XMapRaised(d_, w);
        return w;
    }

    Xvfb xvfb_;
    Display* d_ = nullptr;
    Window root_ = 0;
    std::unique_ptr<Backend> backend_;
    Window cover_ = 0;
    std::vector<Event> events_;
};

TEST_P(HoldTest, TheCoverShowsTheScreenWhenCoverReturns) {
    // Nothing was presented yet.
    EXPECT_EQ(Pixel(160, 120), kPicture);
    EXPECT_EQ(Pixel(319, 239), kPicture);
}

// Nobody draws before the cover shows: it maps over the desktop with no background of its own,
// and the screen the saver process starts from holds the same picture, pad bytes cleared.
TEST(X11FirstPicture, AnUntouchedScreenHoldsTheDesktopTheCoverShows) {
    constexpr uint32_t kDesktop = 0x336699;
    for (const bool composite : {true, false}) {
        SCOPED_TRACE(composite ? "in the overlay" : "without Composite");
        Xvfb xvfb;
        if (composite) START_XVFB(xvfb, "-screen", "0", "320x240x24");
        else START_XVFB(xvfb, "-screen", "0", "320x240x24", "-extension", "Composite");
        Display* other = xvfb.other();
        const Window root = DefaultRootWindow(other);
        XSetWindowBackground(other, root, kDesktop);
        XClearWindow(other, root);
        XSync(other, False);
        auto backend = OpenCovered();
        ASSERT_TRUE(backend);
        // The desktop changes under the cover: neither the cover nor the screen follows it.
        XSetWindowBackground(other, root, 0x00FF00);
        XClearWindow(other, root);
        XSync(other, False);
        const Surface& screen = backend->Screen();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{160, 120}, std::pair{319, 239}}) {
            EXPECT_EQ(screen.row(y)[x], kDesktop) << x << "," << y;
            XImage* image = XGetImage(other, root, x, y, 1, 1, AllPlanes, ZPixmap);
            ASSERT_TRUE(image);
            EXPECT_EQ(static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF), kDesktop) << x << "," << y;
            XDestroyImage(image);
        }
        backend->Uncover();
        backend->Unlock();
    }
}

// The screen is read from the cover a band of rows at a time: every row lands in its own place,
// the last, shorter band's too, with its pad byte cleared, on a screen of an odd height.
TEST(X11FirstPicture, EveryRowOfTheDesktopLandsInItsPlace) {
    Xvfb xvfb;
    START_XVFB(xvfb, "-screen", "0", "320x203x24");
    Display* other = xvfb.other();
    const Window root = DefaultRootWindow(other);
    auto colourOf = [](int row) { return static_cast<uint32_t>(0x100000 + row * 0x0101); };
    GC gc = XCreateGC(other, root, 0, nullptr);
    XSetSubwindowMode(other, gc, IncludeInferiors);
    for (int row = 0; row < 203; ++row) {
        XSetForeground(other, gc, colourOf(row));
        XDrawLine(other, root, gc, 0, row, 319, row);
    }
    XFreeGC(other, gc);
    XSync(other, False);
    auto backend = OpenCovered();
    ASSERT_TRUE(backend);
    const Surface& screen = backend->Screen();
    ASSERT_EQ(screen.height, 203);
    for (int row = 0; row < 203; ++row)
        for (int x : {0, 319}) ASSERT_EQ(screen.row(row)[x], colourOf(row)) << x << "," << row;
    backend->Uncover();
    backend->Unlock();
}

// Another client that looks the moment the cover maps, holding the server while it looks, sees
// the picture: neither black nor the desktop comes first.
TEST(X11FirstPicture, TheMomentTheCoverMapsItShowsTheScreen) {
    for (const bool composite : {true, false}) {
        SCOPED_TRACE(composite ? "in the overlay" : "without Composite");
        Xvfb xvfb;
        if (composite) START_XVFB(xvfb, "-screen", "0", "320x240x24");
        else START_XVFB(xvfb, "-screen", "0", "320x240x24", "-extension", "Composite");
        auto backend = Open();
        ASSERT_TRUE(backend);
        backend->CaptureDesktop();
        Fill(backend->Screen(), kPicture);
        std::string error;
        ASSERT_TRUE(backend->Lock(error)) << error;

        Display* watcher = XOpenDisplay(nullptr);
        ASSERT_TRUE(watcher);
        const Window root = DefaultRootWindow(watcher);
        XSelectInput(watcher, root, SubstructureNotifyMask);
        XSync(watcher, False);
        uint32_t seen = 0;
        std::thread watch([&] {
            for (;;) {
                XEvent e;
                XNextEvent(watcher, &e);
                if (e.type != MapNotify || !e.xmap.override_redirect) continue;
                // The overlay coming up is not the cover yet: its children are watched from now on,
                // the server held meanwhile so that none maps unseen.
                XGrabServer(watcher);
                if (e.xmap.window == MappedOverlay(watcher) && !FindCoverWindow(watcher)) {
                    XSelectInput(watcher, e.xmap.window, SubstructureNotifyMask);
                    XUngrabServer(watcher);
                    XSync(watcher, False);
                    continue;
                }
                break;
            }
            XImage* image = XGetImage(watcher, root, 160, 120, 1, 1, AllPlanes, ZPixmap);
            seen = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF) : 0xFFFFFFFF;
            if (image) XDestroyImage(image);
            XUngrabServer(watcher);
            XSync(watcher, False);
        });
        const bool covered = backend->Cover(error);
        watch.join();
        XCloseDisplay(watcher);
        ASSERT_TRUE(covered) << error;
        EXPECT_EQ(seen, kPicture);
    }
}

TEST_P(HoldTest, WhateverAnotherClientDoesTheCoverIsBackOnTopShowingTheScreen) {
    const struct {
        const char* what;
        std::function<void(Window cover)> act;
    } attacks[] = {
        {"an override-redirect window mapped over it", [this](Window) { MakeWindow(true, true); }},
        {"a managed window mapped over it", [this](Window) { MakeWindow(false, true); }},
        {"a window raised above it",
         [this](Window) {
             Window w = MakeWindow(true, false);
             XMapWindow(d_, w);
             XRaiseWindow(d_, w);
         }},
        {"windows circulated", [this](Window) { XCirculateSubwindowsDown(d_, root_); }},
        {"the cover unmapped", [this](Window cover) { XUnmapWindow(d_, cover); }},
        {"the cover lowered", [this](Window cover) {
             MakeWindow(true, true);
             XLowerWindow(d_, cover);
         }},
        {"the cover moved and shrunk", [this](Window cover) { XMoveResizeWindow(d_, cover, 50, 40, 10, 10); }},
        {"the cover given a border", [this](Window cover) { XSetWindowBorderWidth(d_, cover, 20); }},
        {"the cover reparented into an unmapped window",
         [this](Window cover) { XReparentWindow(d_, cover, MakeWindow(false, false), 0, 0); }},
        {"a window mapped inside the cover",
         [this](Window cover) {
             XSetWindowAttributes attrs{};
             attrs.background_pixel = 0xFF0000;
             XMapWindow(d_, XCreateWindow(d_, cover, 100, 80, 120, 80, 0, CopyFromParent, InputOutput, CopyFromParent,
                                          CWBackPixel, &attrs));
         }},
        {"the cover shaped to nothing",
         [this](Window cover) { XShapeCombineRectangles(d_, cover, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted); }},
        {"the cover's override-redirect taken away, then unmapped",
         [this](Window cover) {
             XSetWindowAttributes attrs{};
             attrs.override_redirect = False;
             XChangeWindowAttributes(d_, cover, CWOverrideRedirect, &attrs);
             XUnmapWindow(d_, cover);
         }},
        // Composite's overlay, where the cover lives in it (without Composite these do nothing).
        {"the overlay unmapped",
         [this](Window) {
             if (const Window overlay = MappedOverlay(d_)) XUnmapWindow(d_, overlay);
         }},
        {"the overlay shaped to nothing",
         [this](Window) {
             if (const Window overlay = MappedOverlay(d_))
                 XShapeCombineRectangles(d_, overlay, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
         }},
        {"the cover destroyed", [this](Window cover) { XDestroyWindow(d_, cover); }},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.what);
        const Window cover = Cover();
        ASSERT_NE(cover, 0u);
        attack.act(cover);
        XSync(d_, False);
        EXPECT_TRUE(RunUntil([&] { return Held(); }));
    }
    // The grabs held throughout: another client still cannot take the keyboard.
    EXPECT_EQ(XGrabKeyboard(d_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
}

TEST_P(HoldTest, MadeUpEventsChangeNothing) {
    SendMadeUpEvents(d_, cover_);
    // A window mapped afterwards is the sign that the back end has read all of the above.
    MakeWindow(true, true);
    XSync(d_, False);
    ASSERT_TRUE(RunUntil([&] { return Held(); }));
    EXPECT_EQ(Cover(), cover_) << "a made-up destroy made a new cover";
    for (const Event& ev : events_) EXPECT_NE(ev.type, EventType::KeyDown) << "a made-up key came through";
}

TEST_P(HoldTest, ExposedAreasAreRepaintedFromTheScreen) {
    // What the platform drew last, though never presented: an exposure shows it all the same.
    Fill(backend_->Screen(), 0x13579B);
    Window w = MakeWindow(true, true);
    XSync(d_, False);
    ASSERT_TRUE(RunUntil([&] { return Cover() != 0; }));
    XUnmapWindow(d_, w);  // the cover is exposed where the window was
    XSync(d_, False);
    EXPECT_TRUE(RunUntil([&] { return Pixel(160, 120) == 0x13579B; }));
}

// The root's size changes as RandR changes it: the monitors' CRTC off, then any size up to the
// one Xvfb started with.
void SetRootSize(Display* d, int width, int height) {
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    for (int i = 0; res && i < res->ncrtc; ++i)
        XRRSetCrtcConfig(d, res, res->crtcs[i], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    if (res) XRRFreeScreenResources(res);
    XRRSetScreenSize(d, root, width, height, width / 4, height / 4);
    XSync(d, False);
}

constexpr uint32_t kDesktop = 0x336699;

class HoldResizeTest : public HoldTest {
protected:
    void SetUp() override {
        if (GetParam()) START_XVFB(xvfb_, "-screen", "0", "640x480x24");
        else START_XVFB(xvfb_, "-screen", "0", "640x480x24", "-extension", "Composite");
        Display* d = xvfb_.other();
        SetRootSize(d, 320, 240);  // the screen starts smaller than it may grow
        // A desktop of its own colour, which is not the black beyond the screen.
        XSetWindowBackground(d, DefaultRootWindow(d), kDesktop);
        XClearWindow(d, DefaultRootWindow(d));
        Start();
    }
};

TEST_P(HoldResizeTest, TheCoverFollowsTheRootAndIsBlackBeyondTheScreen) {
    SetRootSize(d_, 640, 480);
    EXPECT_TRUE(RunUntil([&] { return Cover() != 0 && Pixel(600, 450) == 0 && Pixel(600, 100) == 0 && Held(); }));
    SetRootSize(d_, 400, 200);
    EXPECT_TRUE(RunUntil([&] { return Cover() != 0 && Pixel(300, 190) == kPicture && Pixel(390, 100) == 0; }));
    // Grown again: what the smaller cover never showed is black, not another client's pixels.
    SetRootSize(d_, 640, 480);
    EXPECT_TRUE(RunUntil([&] { return Cover() != 0 && Pixel(600, 450) == 0 && Pixel(100, 300) == 0 && Held(); }));
}

INSTANTIATE_TEST_SUITE_P(X11, HoldTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InTheOverlay" : "WithoutComposite"; });
INSTANTIATE_TEST_SUITE_P(X11, HoldResizeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InTheOverlay" : "WithoutComposite"; });

// --- Waking beside the display --------------------------------------------------------------------

TEST(X11WakeOn, WaitEndsBeforeItsDeadlineWhenADescriptorIsReadableOrHungUp) {
    Xvfb xvfb;
    START_XVFB(xvfb, "-screen", "0", "64x64x24");
    auto backend = Open();
    ASSERT_TRUE(backend);
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "hung up" : "readable");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        backend->WakeOn(fds[0]);
        if (hangUp) close(fds[1]);
        else ASSERT_EQ(write(fds[1], "x", 1), 1);
        const uint64_t deadline = backend->Now() + 10000;
        Event ev;
        EXPECT_FALSE(backend->Wait(ev, deadline));
        EXPECT_LT(backend->Now(), deadline);
        backend->WakeOn(-1);
        close(fds[0]);
        if (!hangUp) close(fds[1]);
    }
}

TEST(X11WakeOn, EachCallAddsOneWokeForNamesTheReadyOnesAndMinusOneForgetsThemAll) {
    Xvfb xvfb;
    START_XVFB(xvfb, "-screen", "0", "64x64x24");
    auto backend = Open();
    ASSERT_TRUE(backend);
    int quiet[2], ready[2];
    ASSERT_EQ(pipe(quiet), 0);
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(write(ready[1], "x", 1), 1);
    backend->WakeOn(quiet[0]);
    backend->WakeOn(ready[0]);  // the second one counts as much as the first
    Event ev;
    uint64_t deadline = backend->Now() + 10000;
    EXPECT_FALSE(backend->Wait(ev, deadline));
    EXPECT_LT(backend->Now(), deadline);
    // WokeFor names the one that was ready, not the other, nor one never given to WakeOn.
    EXPECT_TRUE(backend->WokeFor(ready[0]));
    EXPECT_FALSE(backend->WokeFor(quiet[0]));
    EXPECT_FALSE(backend->WokeFor(ready[1]));
    // Read empty, the next wait runs to its deadline and reports neither.
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    deadline = backend->Now() + 30;
    EXPECT_FALSE(backend->Wait(ev, deadline));
    EXPECT_GE(backend->Now(), deadline);
    EXPECT_FALSE(backend->WokeFor(ready[0]));
    EXPECT_FALSE(backend->WokeFor(quiet[0]));
    // The other one hung up: that one alone.
    close(quiet[1]);
    quiet[1] = -1;
    deadline = backend->Now() + 10000;
    EXPECT_FALSE(backend->Wait(ev, deadline));
    EXPECT_TRUE(backend->WokeFor(quiet[0]));
    EXPECT_FALSE(backend->WokeFor(ready[0]));
    backend->WakeOn(-1);
    EXPECT_FALSE(backend->WokeFor(quiet[0])) << "a forgotten descriptor is still reported";
    deadline = backend->Now() + 50;
    EXPECT_FALSE(backend->Wait(ev, deadline));
    EXPECT_GE(backend->Now(), deadline) << "a forgotten descriptor still woke the wait";
    for (int fd : {quiet[0], ready[0], ready[1]}) close(fd);
}

// --- The dialog's monitor ---------------------------------------------------------------------------

TEST(X11DialogArea, ThePrimaryMonitorElseTheSmallestUnderThePointerClippedToTheScreen) {
    const Monitor left{0, 0, 1920, 1080, false}, right{1920, 0, 1920, 1080, false}, whole{0, 0, 3840, 1080, false};
    Monitor primaryRight = right;
    primaryRight.primary = true;
    const struct {
        const char* what;
        std::vector<Monitor> monitors;
        POINT pointer;
        int screenWidth;
        RECT area;
    } cases[] = {
        {"no monitors", {}, {100, 100}, 3840, {}},
        {"the primary, wherever the pointer is", {left, primaryRight}, {100, 100}, 3840, {1920, 0, 3840, 1080}},
        {"no primary: the one under the pointer", {left, right}, {2000, 5}, 3840, {1920, 0, 3840, 1080}},
        {"its left edge belongs to it", {left, right}, {1920, 0}, 3840, {1920, 0, 3840, 1080}},
        {"the smallest of those under the pointer", {whole, left, right}, {100, 100}, 3840, {0, 0, 1920, 1080}},
        {"the pointer on none of them", {left}, {2000, 100}, 3840, {}},
        {"a monitor beyond a smaller screen is cut to it", {whole}, {10, 10}, 2560, {0, 0, 2560, 1080}},
        {"a primary off the screen: the whole screen", {Monitor{5000, 0, 100, 100, true}}, {10, 10}, 3840, {}},
        {"a monitor partly left of the screen", {Monitor{-100, -50, 500, 400, false}}, {10, 10}, 3840, {0, 0, 400, 350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT got = DialogAreaAmong(c.monitors, c.pointer, c.screenWidth, 1080);
        EXPECT_EQ(got.left, c.area.left);
        EXPECT_EQ(got.top, c.area.top);
        EXPECT_EQ(got.right, c.area.right);
        EXPECT_EQ(got.bottom, c.area.bottom);
    }
}

// Two 1920 x 1080 monitors side by side on one 3840 x 1080 screen, set as a user's tool sets them.
void SetMonitor(Display* d, const char* name, int x, bool primary) {
    XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
    m->name = XInternAtom(d, name, False);
    m->x = x, m->y = 0, m->width = 1920, m->height = 1080, m->mwidth = 510, m->mheight = 290;
    m->primary = primary;
    XRRSetMonitor(d, DefaultRootWindow(d), m);
    XFree(m);
}

RECT AreaOnLiveScreen(Display* other, bool rightPrimary, int pointerX) {
    SetMonitor(other, "left", 0, false);
    SetMonitor(other, "right", 1920, rightPrimary);
    XWarpPointer(other, None, DefaultRootWindow(other), 0, 0, 0, 0, pointerX, 500);
    XSync(other, False);
    auto backend = Open();
    return backend ? backend->DialogArea() : RECT{-1, -1, -1, -1};
}

TEST(X11DialogArea, RandrMonitorsSetByHandOnXvfb) {
    const struct {
        const char* what;
        bool rightPrimary;
        int pointerX;
        int16_t left, right;
    } cases[] = {
        {"the primary monitor, the pointer on the other", true, 100, 1920, 3840},
        {"no primary: the monitor under the pointer (left)", false, 100, 0, 1920},
        {"no primary: the monitor under the pointer (right)", false, 3000, 1920, 3840},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Xvfb xvfb;
        START_XVFB(xvfb, "-screen", "0", "3840x1080x24");
        const RECT area = AreaOnLiveScreen(xvfb.other(), c.rightPrimary, c.pointerX);
        EXPECT_EQ(area.left, c.left);
        EXPECT_EQ(area.right, c.right);
        EXPECT_EQ(area.top, 0);
        EXPECT_EQ(area.bottom, 1080);
    }
}

TEST(X11DialogArea, XineramaScreensWhereTheServerHasNoRandr) {
    Xvfb xvfb;
    START_XVFB(xvfb, "+xinerama", "-extension", "RANDR", "-screen", "0", "640x480x24", "-screen", "1", "800x600x24");
    XWarpPointer(xvfb.other(), None, DefaultRootWindow(xvfb.other()), 0, 0, 0, 0, 100, 100);
    XSync(xvfb.other(), False);
    auto backend = Open();
    ASSERT_TRUE(backend);
    // Xvfb lays both screens at the origin: the smaller of the two is under the pointer.
    const RECT area = backend->DialogArea();
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 640);
    EXPECT_EQ(area.bottom, 480);
}

TEST(X11DialogArea, OneMonitorIsTheWholeScreen) {
    Xvfb xvfb;
    START_XVFB(xvfb, "-screen", "0", "800x600x24");
    auto backend = Open();
    ASSERT_TRUE(backend);
    const RECT area = backend->DialogArea();
    EXPECT_EQ(area.right - area.left, 800);
    EXPECT_EQ(area.bottom - area.top, 600);
}

// --- A reply during a backlog --------------------------------------------------------------------

// A session that only notes the client message the test sends after its keys.
class AskedSession : public Session {
public:
    explicit AskedSession(Connection& c) : Session(c) {}
    void WindowManagerAsked(const XClientMessageEvent& e) override { asked += e.data.l[0] == 7; }
    int asked = 0;
};

// Another client sends `keys` key presses, then a client message with 7, to our root; once it
// returns they are all made, in our socket or in the server's buffer for us.
void SendKeysThenAsk(Display* other, int keys) {
    const Window root = DefaultRootWindow(other);
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.window = key.xkey.root = root;
    key.xkey.keycode = XKeysymToKeycode(other, XK_a);
    key.xkey.same_screen = True;
    for (int i = 0; i < keys; ++i) XSendEvent(other, root, False, KeyPressMask, &key);
    XEvent asked{};
    asked.xclient.type = ClientMessage;
    asked.xclient.window = root;
    asked.xclient.format = 32;
    asked.xclient.data.l[0] = 7;
    XSendEvent(other, root, False, KeyPressMask, &asked);
    XSync(other, False);
}

int QueuedInXcb(Display* d) {
    int n = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(XGetXCBConnection(d))) ++n, std::free(e);
    return n;
}

class BacklogTest : public ::testing::Test {
protected:
    static constexpr int kKeys = 20000;

    void SetUp() override {
        START_XVFB(xvfb_, "-screen", "0", "640x480x24");
        std::string error;
        ASSERT_TRUE(c_.Open("korvane-test", std::nullopt, error)) << error;
        c_.SetSession(&session_);
        XSelectInput(c_.display(), c_.root(), KeyPressMask);
        XSync(c_.display(), False);
    }

    // A first key, so that Xlib has read the keyboard's map (a round trip of its own) before; then
    // all is read, and the socket is looked at again after a wake only.
    void WarmUp() {
        SendKeysThenAsk(xvfb_.other(), 1);
        Event ev;
        while (session_.asked == 0 && c_.Wait(ev, c_.Now() + 2000)) {
        }
        ASSERT_EQ(session_.asked, 1);
        session_.asked = 0;
        while (c_.Wait(ev, c_.Now() + 50)) {
        }
    }

    // Every key and then the message come through the bounded queue, in order.
    void ExpectAllDelivered() {
        int keys = 0;
        Event ev;
        while (keys < kKeys && c_.Wait(ev, c_.Now() + 2000)) keys += ev.type == EventType::KeyDown;
        EXPECT_EQ(keys, kKeys);
        while (session_.asked == 0 && c_.Wait(ev, c_.Now() + 500)) {
        }
        EXPECT_EQ(session_.asked, 1);
    }

    Xvfb xvfb_;
    Connection c_;
    AskedSession session_{c_};
};

// The monitors read while a backlog waits (a new saver process's start during a flood) leave it
// in the server: XCB queues none of it on the way.
TEST_F(BacklogTest, TheMonitorsAreReadWithoutTakingItIn) {
    ASSERT_EQ(c_.Monitors().size(), 1u);  // with nothing waiting, on the connection itself
    SendKeysThenAsk(xvfb_.other(), kKeys);
    const std::vector<Monitor> monitors = c_.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].width, 640);
    EXPECT_EQ(QueuedInXcb(c_.display()), 0);
    ExpectAllDelivered();
}

// Past the requests after which Xlib's notes are retired by a round trip, the wait does not make
// it while a backlog waits: XCB holds at most the one buffer a read takes in.
TEST_F(BacklogTest, TheRoundTripForXlibsNotesWaitsUntilNoEventDoes) {
    WarmUp();
    Event ev;
    SendKeysThenAsk(xvfb_.other(), kKeys);
    for (int i = 0; i < 1100; ++i) XNoOp(c_.display());
    ASSERT_TRUE(c_.Wait(ev, c_.Now() + 2000));
    EXPECT_LE(QueuedInXcb(c_.display()), 4096 / 32);
    // What that look took from XCB's queue here is lost to the count: only the message is checked.
    while (session_.asked == 0 && c_.Wait(ev, c_.Now() + 2000)) {
    }
    EXPECT_EQ(session_.asked, 1);
}

// Another client takes the focus from a window of ours, then floods: the check of where the focus
// went (a reply) takes in none of what follows, and the message after the keys still comes.
TEST_F(BacklogTest, AFocusChangeIsLookedAtWithoutTakingItIn) {
    Display* d = c_.display();
    const Window ours = XCreateSimpleWindow(d, c_.root(), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(d, ours, FocusChangeMask);
    XMapWindow(d, ours);
    XSync(d, False);
    Display* other = xvfb_.other();
    XSetInputFocus(other, ours, RevertToPointerRoot, CurrentTime);
    XSync(other, False);
    WarmUp();
    XSetInputFocus(other, DefaultRootWindow(other), RevertToPointerRoot, CurrentTime);
    SendKeysThenAsk(other, kKeys);
    Event ev;
    ASSERT_TRUE(c_.Wait(ev, c_.Now() + 2000));
    EXPECT_EQ(ev.type, EventType::Deactivate);
    EXPECT_LE(QueuedInXcb(d), 4096 / 32);
    // What the count took from XCB's queue is lost to the keys: only the message is checked.
    while (session_.asked == 0 && c_.Wait(ev, c_.Now() + 2000)) {
    }
    EXPECT_EQ(session_.asked, 1);
}

}  // namespace
}  // namespace win::backend::x11
