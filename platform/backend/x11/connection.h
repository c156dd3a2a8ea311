// The X11 back end's connection to the display: the screen image, the clock, waiting, the pointer,
// event translation and error handling. What shows the screen is a session that uses it: the
// cover (cover.h), a framework's window (embedded.h) or top-level windows (toplevels.h).
#pragma once

#include "platform/backend/relayed/bounded_input.h"
#include "platform/backend/session.h"
#include "platform/backend/x11/monitors.h"
#include "platform/backend/x11/screen_image.h"
#include "platform/backend/x11/wire.h"

#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win::backend::x11 {

class Connection;

// What shows the screen on the display. Each step and hook has a default that does nothing, so a
// session implements only what it has. The connection hands it the events of its windows.
// The steps and their defaults are every real back end's (session.h); these are the display's own.
class Session : public SessionSteps {
public:
    // False when pointer and cursor belong to another program: no warping, no hiding.
    virtual bool OwnsPointer() const { return true; }
    // The pointer was shown or hidden (Connection::PointerHidden): our windows take the cursor.
    virtual void CursorChanged() {}

    // The window that covers the screen (saver mode on the root), 0 when there is none.
    virtual Window CoverWindow() const { return 0; }
    // After CaptureDesktop the screen was given a picture of the caller's: it is what shows.
    virtual void PicturePlaced() {}
    // The caller takes the screen to read or draw: from now on it holds the picture.
    virtual void ScreenWanted() {}

    // Events of the session's own windows.
    virtual bool Owns(Window window) const { return (void)window, false; }
    // Where a window-relative position lies on the screen.
    virtual POINT ToScreen(Window window, int x, int y, int rootX, int rootY);
    virtual void Exposed(const XExposeEvent& e) { (void)e; }
    // Every structure event (configure, map, unmap, destroy, reparent, circulate, visibility,
    // and the extensions' events) of the windows the session selected them on; by default the
    // three below.
    virtual void Structure(const XEvent& e);
    virtual void Configured(const XConfigureEvent& e) { (void)e; }
    virtual void Mapped(Window window) { (void)window; }
    virtual void Destroyed(Window window) { (void)window; }
    virtual void WindowManagerAsked(const XClientMessageEvent& e) { (void)e; }

protected:
    explicit Session(Connection& connection) : c_(connection) {}
    Connection& c_;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Opens the display named by $DISPLAY. The screen is the root window's size, or with a
    // `target` the size and visual of that window (0: the root), which then must exist.
    // `programName` begins the message printed when the connection is lost.
    bool Open(const std::string& programName, std::optional<Window> target, std::string& error);
    // Before Open: the screen is a locker's, width x height in the given System V segment, and
    // `target` is the locker's cover, which may have grown since.
    void DrawInto(int segment, int width, int height) {
        segment_ = segment, segmentWidth_ = width, segmentHeight_ = height;
    }

    Display* display() const { return display_; }
    Window root() const { return root_; }
    ScreenImage& image() { return *image_; }
    Surface& screen() { return image_->surface(); }
    GC gc() const { return gc_; }
    int dpi() const { return dpi_; }

    // The session whose windows the events are about; never null once set.
    void SetSession(Session* session) { session_ = session; }

    // Milliseconds since the connection was opened, monotonic.
    uint64_t Now() const;
    // Waits for the next event until `deadline` (Backend::Wait).
    bool Wait(Event& ev, uint64_t deadline);
    // Wait returns false as soon as `fd` is readable or hung up (Backend::WakeOn); -1 forgets all.
    void WakeOn(int fd);
    // After a Wait: whether poll saw `fd`, one of WakeOn's, readable or hung up (Backend::WokeFor).
    bool WokeFor(int fd) const;
    // Blocks on the connection, the signal pipe and the WakeOn descriptors until
    // something arrives or `timeoutMs` passes (-1: no limit), and notes what is to be read. True
    // when a signal came (Wait takes it).
    bool Block(int timeoutMs);
    // events.cpp: moves X events into the ready queue as zero or more platform events, at most
    // a batch a call and only as many as it has room for (the rest wait in the server), reading
    // the connection only when Block said so.
    void Drain();
    // The monitors (monitors.h), read through ForReplies.
    std::vector<Monitor> Monitors();
    // From now on events that another client made up (XSendEvent) are dropped unread: a made-up
    // key must not reach the prompt, nor a made-up size or destroy move the cover.
    void OnlyServerEvents() { serverOnly_ = true; }
    // Into the ready queue, which is bounded: a move replaces the move before it, and what does
    // not fit is lost as bounded_input.h says. An end is never lost: it comes before the rest.
    void Push(const Event& ev) {
        if (ev.type == EventType::Terminate) terminate_ = true;
        else ready_.Push(ev);
    }

    // The pointer, in screen coordinates, kept on the screen.
    POINT Clipped(int x, int y) const;
    POINT pointer() const { return pointer_; }
    void QueryPointer();
    // Moves the pointer there; SetPointer only records where another program's pointer is taken to be.
    void WarpPointer(POINT p);
    void SetPointer(POINT p) { pointer_ = Clipped(p.x, p.y); }
    // The cursor of our windows: hidden is the invisible one.
    bool PointerHidden() const { return pointerHidden_; }
    void SetPointerHidden(bool hidden) { pointerHidden_ = hidden; }
    Cursor Invisible() const { return invisible_; }
    // Sets or clears the invisible cursor on one of our windows as PointerHidden() says.
    void ApplyCursor(Window window);

    // After a session's puts: sends them. WillDraw returns once the server has read them.
    void Presented();
    void WillDraw() { image_->WaitForPuts(); }

private:
    void Translate(XEvent& xe);
    // No event waits: none read already, none in the socket. Only then does a reply come without
    // a backlog before it.
    bool Quiet();
    // Where to ask what the server's state is (the focus, the monitors). A request that waits for
    // its reply makes XCB take in every event the server sent before the reply, into a queue of
    // its own: a backlog that the server holds for us (a flood we fell behind) would come in
    // whole. So the display's connection only when Quiet, else a second one that gets no events,
    // opened the first time it is needed; null when it cannot be opened.
    Display* ForReplies();
    bool FocusIsOurs();

    Display* display_ = nullptr;
    Display* side_ = nullptr;  // ForReplies' second connection
    Window root_ = 0;
    Session* session_ = nullptr;
    std::unique_ptr<ScreenImage> image_;
    GC gc_ = nullptr;
    Cursor invisible_ = 0;
    bool pointerHidden_ = false;
    bool detectableRepeat_ = false;
    bool keyDown_[256] = {};
    bool haveFocus_ = false;
    bool serverOnly_ = false;
    int segment_ = -1, segmentWidth_ = 0, segmentHeight_ = 0;
    // What Block polls: the connection, the signal pipe, then the WakeOn descriptors.
    std::vector<pollfd> fds_;
    bool woken_ = false;  // a WakeOn descriptor was ready at the last look
    // Per WakeOn descriptor (fds_[2] on): seen ready since the wake was last reported.
    std::vector<char> wakeSeen_;
    // Set when poll says so: the connection is read once a wake.
    bool readDisplay_ = true;
    unsigned long flushedUpTo_ = 0;  // NextRequest() at the last flush before a wait
    // When Block last looked at the descriptors; a run that never blocks looks this often.
    static constexpr uint64_t kLookEveryMs = 10;
    uint64_t lastLookMs_ = 0;
    POINT pointer_;
    struct IsMove {
        bool operator()(const Event& ev) const { return ev.type == EventType::PointerMove; }
    };
    // What one X event can become at most (a key's press and its typed byte, a wheel's click).
    static constexpr size_t kEventsPerXEvent = 2;
    static constexpr size_t kReadyRoom = 256;
    // X events taken per Drain: the wait looks at its other descriptors between batches.
    static constexpr int kReadBatch = 64;
    // Xlib keeps a note of every request until a reply retires it: a round trip this often, when
    // no event waits (Quiet); while a flood lasts, at the latest after this many.
    static constexpr unsigned long kRequestsPerSync = 1024;
    static constexpr unsigned long kRequestsMostUnsynced = 32768;
    unsigned long syncedAt_ = 0;
    Wire wire_;
    BoundedInput<Event, IsMove> ready_{kReadyRoom};
    bool terminate_ = false;
    uint64_t startMs_ = 0;
    int dpi_ = 96;
};

}  // namespace win::backend::x11
