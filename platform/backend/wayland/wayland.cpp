// The back end on Wayland: one connection, and the sessions that show the screen on it. The
// toplevels show it until the platform covers; then the covers do.
#include "platform/backend/wayland/wayland.h"

#include "platform/backend/wayland/connection.h"
#include "platform/backend/wayland/cover.h"
#include "platform/backend/wayland/toplevels.h"
#include "platform/messages.h"

namespace win::backend {

namespace wayland {

namespace {

// What shows nothing outside the covers, for a run that never has a toplevel.
class NoWindows final : public Session {
public:
    explicit NoWindows(Connection& connection) : Session(connection) {}
};

class WaylandBackend final : public Backend {
public:
    ~WaylandBackend() override;
    bool Open(WaylandOptions options, std::string& error);

    Surface& Screen() override { return connection_.screen(); }
    void Present(const RECT* rects, size_t count) override { shown_->Present(rects, count); }
    uint64_t Now() override { return connection_.Now(); }
    bool Wait(Event& ev, uint64_t deadline) override { return connection_.Wait(ev, deadline); }
    void WakeOn(int fd) override { connection_.WakeOn(fd); }
    bool WokeFor(int fd) override { return connection_.WokeFor(fd); }
    POINT Pointer() override { return connection_.pointer(); }
    void WarpPointer(POINT p) override { connection_.WarpPointer(p); }
    void ShowPointer(bool show) override { connection_.ShowPointer(show); }

    void CaptureDesktop() override;
    bool Lock(std::string& error) override { return saver_->Lock(error); }
    bool Cover(std::string& error) override;
    void Uncover() override;
    void Unlock() override { saver_->Unlock(); }

    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override { shown_->TopLevelChanged(hwnd, info); }
    void TopLevelGone(HWND hwnd) override { shown_->TopLevelGone(hwnd); }
    RECT DialogArea() override { return connection_.DialogArea(); }
    int Dpi() override { return connection_.Dpi(); }
    // Saver mode: the covers' buffers are made from the screen's memory file, so the locker's
    // saver process draws straight into what the compositor shows; a change of the outputs'
    // layout or scale makes the screen again from then on.
    SharedScreen ShareScreen() override {
        if (connection_.screenFile() < 0) return {};
        connection_.FollowLayout();
        return {-1, connection_.screenFile()};
    }
    uint32_t CoverId() override { return connection_.screenFile() < 0 ? 0 : connection_.screenGeneration(); }
    // The covers or the toplevels show the screen, never the rest.
    bool ShowsBareScreen() override { return false; }

private:
    void Show(Session* session) {
        shown_ = session;
        connection_.SetSession(session);
    }

    // Declared first, so that the sessions go before the connection they use.
    Connection connection_;
    std::unique_ptr<CoverSession> saver_;       // saver mode's covers and lock
    std::unique_ptr<Session> windows_;          // configure mode's toplevels, or NoWindows
    Session* shown_ = nullptr;                  // the one that shows the screen now
    std::optional<Picture> desktop_;
};

bool WaylandBackend::Open(WaylandOptions options, std::string& error) {
    if (options.saverOnly) options.saverMode = true;
    // The toplevels take the events from the first roundtrip on.
    TopLevelSession* toplevels = nullptr;
    if (options.saverOnly) {
        windows_ = std::make_unique<NoWindows>(connection_);
    } else {
        auto made = std::make_unique<TopLevelSession>(connection_, options.programName);
        toplevels = made.get();
        windows_ = std::move(made);
    }
    Show(windows_.get());
    if (!connection_.Open(options.programName, options.saverMode, error)) return false;
    saver_ = std::make_unique<CoverSession>(connection_, options.programName, options.saverMode && options.lock);
    if (!options.saverMode) {
        if (!toplevels->CanShow()) {
            error = Tr("the Wayland compositor offers no xdg-shell for the configure dialog");
            return false;
        }
        connection_.Started();
        return true;
    }
    // Refused before the desktop is even read: this compositor's own locker is the only lock.
    if (options.lock && !saver_->CanLock()) {
        error = CoverSession::OwnLockerError();
        return false;
    }
    if (!saver_->CanCover()) {
        error = Tr("the Wayland compositor offers no layer shell, session lock or xdg-shell: the saver cannot cover "
                   "the screen");
        return false;
    }
    desktop_ = std::move(options.desktop);
    return true;
}

// The toplevels go first; the lock, given back then, waits for the compositor, whose events
// meanwhile are the saver's.
WaylandBackend::~WaylandBackend() {
    windows_.reset();
    if (!saver_) return;
    Show(saver_.get());
    saver_.reset();
}

// A picture given instead of the desktop makes reading the outputs needless.
void WaylandBackend::CaptureDesktop() {
    if (desktop_) connection_.PlacePicture(*desktop_);
    else saver_->CaptureDesktop();
    desktop_.reset();  // a screen of memory that the screen holds now
}

// The covers' surfaces take the seat's events from the moment they are made, which is before
// Cover returns (the pointer's enter, the keyboard's focus); a failed Cover leaves what it made
// until Uncover.
bool WaylandBackend::Cover(std::string& error) {
    Show(saver_.get());
    return saver_->Cover(error);
}

void WaylandBackend::Uncover() {
    saver_->Uncover();
    Show(windows_.get());
}

}  // namespace

}  // namespace wayland

std::unique_ptr<Backend> OpenWayland(WaylandOptions options, std::string& error) {
    auto backend = std::make_unique<wayland::WaylandBackend>();
    // On failure `backend` goes out of scope and its destructor closes the connection if there was
    // one; the caller gets null with `error` filled in.
    if (!backend->Open(std::move(options), error)) return nullptr;
    return backend;
}

}  // namespace win::backend
