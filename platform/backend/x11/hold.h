// The hold on the X display that every locking session shares: keyboard and pointer grabbed, then
// one override-redirect cover over the whole root, kept above every other window, mapped, in
// place and of the root's size. Where the server offers Composite the cover lives in its overlay
// window, which the server keeps above every child of the root: another client's window never
// gets in front of it, not even for the moment before the cover would be raised again. Elsewhere
// it is a child of the root, raised again whenever another window comes up. It knows nothing of
// what is drawn on the cover.
#pragma once

// The seam's header comes before Xlib's, whose macros (Expose, None) would otherwise rename it.
#include "platform/backend/backend.h"

#include <X11/Xlib.h>

#include <string>

namespace win::backend::x11 {

// Xlib's handlers take no context: one pair for the process. A failed request (a window another
// client destroyed a moment ago) is said once and the run goes on; a lost connection is said
// (unless `quiet`, when another process says it for the screen it holds) and ends with 1.
void InstallErrorHandlers(const std::string& programName);
void QuietWhenConnectionLost();
// How many request errors came so far: a caller that must know whether its requests failed
// syncs and compares.
unsigned long RequestErrors();

// A cursor with nothing in it.
Cursor MakeInvisibleCursor(Display* display, Window root);

// Waits up to `ms`, or until a signal comes (then true); what arrives on the connection meanwhile
// waits for the caller's event loop.
bool PauseOn(Display* display, int ms);

class DisplayHold {
public:
    // `name` names the cover for other clients' tools.
    DisplayHold(Display* display, Window root, std::string name);
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    // Keyboard, then pointer (with `cursor`, None for the cover's own), each tried for about a
    // second while another program (a menu, a drag) holds it; the waits pass on the clock and
    // keep the events that arrive. False with a one-line error when either cannot be had:
    // nothing is held then. A signal ends the tries at once.
    bool Grab(Cursor cursor, std::string& error);
    void Release();
    bool Grabbed() const { return keyboard_ && pointer_; }
    void SetPointerCursor(Cursor cursor);

    // A pixmap of the root's size that can be a cover's first background; 0 when the server
    // has no room for it.
    Pixmap NewPicture();
    // Maps a new cover over the whole root, only while both grabs are held, and gives it the
    // input focus. `picture` (from NewPicture, freed here), when given, is its first background,
    // so the server shows it the moment the cover maps; without one the cover does not clear
    // what lies under it. From then on areas shown again are black until drawn.
    bool MakeCover(Pixmap picture, Cursor cursor);
    void DestroyCover();
    Window cover() const { return cover_; }
    // The cover's parent: the overlay window while the cover lives there, else the root.
    Window parent() const { return parent_; }
    int width() const { return width_; }
    int height() const { return height_; }

    enum class Kept {
        Nothing,   // handled, or not about the hold
        Resized,   // the root and the cover took a new size (width(), height())
        Lost,      // another client destroyed the cover: cover() is 0, a new one is the caller's
    };
    // One event of the server (never a made-up one: the caller drops those): another top-level
    // window that maps, moves, restacks or is reparented puts the cover on top again, as does
    // the cover's own VisibilityNotify; an unmapped cover is mapped again, a moved one put back,
    // a reparented one taken back, a shaped one made rectangular, a window mapped inside it
    // destroyed.
    Kept Keep(const XEvent& e);

private:
    template <typename Attempt>
    bool RetryFor(Attempt attempt);
    void ReadRootSize();
    void Raise();
    void Remap();
    // The window the cover is made in: the overlay (mapped, unshaped, watched) or the root.
    Window TakeParent();
    void ReleaseParent();

    Display* display_;
    Window root_;
    std::string name_;
    Window cover_ = 0;
    Window parent_ = 0;          // while there is a cover
    bool composite_ = false;     // the server has Composite's overlay window (0.3 and later)
    bool keyboard_ = false, pointer_ = false;
    int width_ = 0, height_ = 0;  // the root's size now
    int shapeEvent_ = -1;         // ShapeNotify's event type, -1 without the extension
};

}  // namespace win::backend::x11
