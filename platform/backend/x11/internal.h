// The X11 back end's parts: the connection (x11.cpp), event translation (events.cpp), the
// saver's cover window and grabs (cover.cpp), configure mode's top-level windows (toplevels.cpp),
// a framework's window (framework.cpp).
#pragma once

#include "platform/backend/x11/x11.h"
#include "platform/backend/x11/screen_image.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace win::backend::x11 {

class X11Backend final : public Backend {
public:
    X11Backend() = default;
    ~X11Backend() override;

    bool Open(const X11Options& options, std::string& error);

    Surface& Screen() override { return image_->surface(); }
    void Present(const RECT* rects, size_t count) override;
    uint64_t Now() override;
    bool Wait(Event& ev, uint64_t deadline) override;
    void WarpPointer(POINT p) override;
    void ShowPointer(bool show) override;
    bool Grab() override;
    void Ungrab() override;
    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override;
    void TopLevelGone(HWND hwnd) override;
    int Dpi() override { return dpi_; }

private:
    // A top-level window of configure mode, shown as an X window of its own at the same place;
    // it shows the screen's pixels under its rectangle.
    struct TopLevel {
        Window xwindow = 0;
        RECT rect;  // screen coordinates, as the platform placed it
        std::string title;
    };
    TopLevel* FindTopLevel(Window xwindow, HWND* hwnd = nullptr);
    Window CreateTopLevel(const TopLevelInfo& info);
    void SetTitle(Window xwindow, const std::string& title);
    void SetIcon(Window xwindow);
    // Where a window-relative position lies on the screen.
    POINT ToScreen(Window xwindow, int x, int y, int rootX, int rootY);
    void Moved(Window xwindow);
    bool FocusIsOurs();

    // cover.cpp: the saver's override-redirect window over every monitor, mapped only once
    // keyboard and pointer are grabbed.
    bool Cover(std::string& error);
    bool GrabKeyboard();
    bool GrabPointer();
    bool RetryFor(int attempts, int intervalMs, bool (X11Backend::*attempt)());
    void WaitForMap();
    void PlacePicture(const Picture& picture);

    // framework.cpp: drawing in a framework's window (window_, not ours), which may be resized
    // or destroyed under us.
    void Embed(const Picture* desktop);
    bool CaptureScreenshot();
    void TargetConfigured(int width, int height);
    void TargetExposed(const RECT& rect);
    RECT WithinTarget(const RECT& rect) const;
    void LeaveFrameworkWindow();

    // Blocks on the connection (and the signal pipe) until something arrives or `timeoutMs`
    // passes (-1: no limit). Returns true when the signal pipe fired.
    bool Block(int timeoutMs);
    // events.cpp: moves every queued X event into ready_ as zero or more platform events.
    void Drain();
    void Translate(XEvent& xe);
    void Push(const Event& ev) { ready_.push_back(ev); }
    POINT Clipped(int x, int y) const;

    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;  // the cover window in saver mode, the framework's window in framework mode
    bool framework_ = false;
    int relayFd_ = -1;  // the locker's input, when a locker holds the screen
    void DrainRelay();
    int targetWidth_ = 0, targetHeight_ = 0;  // the framework window's current size
    GC gc_ = nullptr;
    Cursor invisible_ = 0;
    bool pointerHidden_ = false;
    bool keyboardGrabbed_ = false;
    bool pointerGrabbed_ = false;
    bool detectableRepeat_ = false;
    bool keyDown_[256] = {};
    bool haveFocus_ = false;
    std::map<HWND, TopLevel> topLevels_;
    Atom wmDelete_ = 0;
    std::unique_ptr<ScreenImage> image_;
    std::deque<Event> ready_;
    uint64_t startMs_ = 0;
    uint16_t iconId_ = 0;
    int dpi_ = 96;
};

}  // namespace win::backend::x11
