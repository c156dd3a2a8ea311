// What the real back ends' sessions have in common: a back end is a connection and the sessions
// that show the screen through it (the saver's cover, the configure dialogs' top-level windows),
// and the back end hands each seam step to one of them. Each step has a default that does
// nothing, so a session implements only what it has.
#pragma once

#include <cstddef>
#include <string>

#include "platform/backend/backend.h"

namespace win::backend {

class SessionSteps {
public:
    SessionSteps() = default;
    virtual ~SessionSteps() = default;
    SessionSteps(const SessionSteps&) = delete;
    SessionSteps& operator=(const SessionSteps&) = delete;

    // The seam's life cycle (see backend.h): handed to the saver's session.
    virtual void CaptureDesktop() {}
    virtual bool Lock(std::string& error) { return (void)error, true; }
    virtual bool Cover(std::string& error) { return (void)error, true; }
    virtual void Uncover() {}
    virtual void Unlock() {}

    // Handed to the session that shows the screen now.
    virtual void Present(const RECT* rects, size_t count) { (void)rects, (void)count; }
    virtual void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) { (void)hwnd, (void)info; }
    virtual void TopLevelGone(HWND hwnd) { (void)hwnd; }
};

}  // namespace win::backend
