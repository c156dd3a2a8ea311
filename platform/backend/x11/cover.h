// Saver mode on the root: the desktop read from the root window, keyboard and pointer grabbed,
// then one override-redirect window over the whole root (every monitor), held as hold.h says. It
// needs nothing but a connection, so that it can stand alone in a process of its own; a locker
// that keeps Screen() current has every repaint done here, without asking whoever draws.
#pragma once

#include "platform/backend/x11/connection.h"
#include "platform/backend/x11/hold.h"

namespace win::backend::x11 {

class CoverSession final : public Session {
public:
    // `name` is the cover window's name.
    CoverSession(Connection& connection, std::string name);
    ~CoverSession() override;

    // The root window's picture, before anything of ours is on it: where the screen is of the
    // root's size, what the cover shows when it maps (it has no background of its own then), read
    // into the screen after that; else read at once.
    void CaptureDesktop() override;
    void PicturePlaced() override;
    // Taken before the cover shows, the screen is read from the root at once: the cover shows
    // it as the caller leaves it.
    void ScreenWanted() override;
    // Keyboard, then pointer, with retries; false with a one-line error when another program
    // keeps either (nothing is then held). From now on made-up events are not believed.
    bool Lock(std::string& error) override;
    // Maps the cover, shown only while both grabs are held, showing the screen from the moment
    // it maps.
    bool Cover(std::string& error) override;
    void Uncover() override;
    void Unlock() override;

    void Present(const RECT* rects, size_t count) override;
    void CursorChanged() override;
    bool Owns(Window window) const override { return window && window == hold_.cover(); }
    Window CoverWindow() const override { return hold_.cover(); }
    void Exposed(const XExposeEvent& e) override;
    // Keeps the cover on top, mapped and in place; a destroyed one is made again.
    void Structure(const XEvent& e) override;

private:
    bool Show();
    // `inBands`: a band at a time, the server free for others in between (ScreenImage).
    void CaptureScreen(Drawable source, bool inBands = false);

    DisplayHold hold_;
    bool readAfterMap_ = false;       // the screen is read once the cover shows the desktop
    bool screenHolds_ = false;        // the screen holds the picture the cover shows first
    bool covered_ = false;  // between Cover and Uncover: a lost cover is made again
    bool padPending_ = false;  // the captured picture's pad bytes, cleared once the cover shows
};

}  // namespace win::backend::x11
