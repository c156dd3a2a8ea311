// Framework mode: the saver draws in a window that another screen-saver framework made for it,
// or on the root window. The framework wakes and locks, so we select no input on its window,
// grab nothing and leave its pointer and cursor alone; we only follow the window's size and end.
#pragma once

#include "platform/backend/x11/connection.h"

namespace win::backend::x11 {

class EmbeddedSession final : public Session {
public:
    // `window` is the framework's (0: the root); the connection's screen has its size.
    // `underLocker`: the window is a locker's cover instead, whose pointer is ours and whose end
    // is no end of the run.
    EmbeddedSession(Connection& connection, Window window, bool underLocker = false);
    ~EmbeddedSession() override { Uncover(); }

    // The framework's screenshot of the desktop, else the window's own picture, else black.
    void CaptureDesktop() override;
    // Shows the screen in the window.
    bool Cover(std::string& error) override;
    // The root window gets its own background back; a framework's window stays as it is (the
    // framework decides what comes next).
    void Uncover() override;

    void Present(const RECT* rects, size_t count) override;
    bool OwnsPointer() const override { return underLocker_; }
    void CursorChanged() override;
    bool Owns(Window window) const override { return window == window_; }
    void Exposed(const XExposeEvent& e) override;
    void Configured(const XConfigureEvent& e) override;
    void Destroyed(Window window) override;

private:
    bool CaptureScreenshot();
    RECT WithinTarget(const RECT& rect) const;

    Window window_;  // 0 once the framework destroyed it
    bool underLocker_;
    bool shown_ = false;
    int targetWidth_ = 0, targetHeight_ = 0;  // the window's current size
};

}  // namespace win::backend::x11
