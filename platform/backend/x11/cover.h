// Saver mode on the root: the desktop read from the root window, keyboard and pointer grabbed,
// then one override-redirect window over the whole root (every monitor). It needs nothing but a
// connection, so that it can stand alone in a process of its own.
#pragma once

#include "platform/backend/x11/connection.h"

namespace win::backend::x11 {

class CoverSession final : public Session {
public:
    // `name` is the cover window's name.
    CoverSession(Connection& connection, std::string name) : Session(connection), name_(std::move(name)) {}
    ~CoverSession() override;

    // The root window's picture into the screen, before anything of ours is on it.
    void CaptureDesktop() override;
    // Keyboard, then pointer, with retries; false with a one-line error when another program
    // keeps either (nothing is then held).
    bool Lock(std::string& error) override;
    // Maps the cover, shown only while both grabs are held, and shows the screen on it.
    bool Cover(std::string& error) override;
    void Uncover() override;
    void Unlock() override;

    void Present(const RECT* rects, size_t count) override;
    void CursorChanged() override;
    bool Owns(Window window) const override { return window == window_; }
    void Exposed(const XExposeEvent& e) override;

private:
    bool GrabKeyboard();
    bool GrabPointer();
    bool RetryFor(int attempts, int intervalMs, bool (CoverSession::*attempt)());
    void WaitForMap();

    std::string name_;
    Window window_ = 0;
    bool keyboardGrabbed_ = false;
    bool pointerGrabbed_ = false;
};

}  // namespace win::backend::x11
