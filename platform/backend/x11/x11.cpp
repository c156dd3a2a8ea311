// The back end on X: one connection, and the sessions that show the screen on it. The top-level
// windows show it until the platform covers; then the cover, or a framework's window, does.
#include "platform/backend/x11/x11.h"

#include "platform/backend/x11/connection.h"
#include "platform/backend/x11/cover.h"
#include "platform/backend/x11/embedded.h"
#include "platform/backend/x11/monitors.h"
#include "platform/backend/x11/toplevels.h"

namespace win::backend {

namespace x11 {

namespace {

// Until the cover shows, a saver-only back end shows nothing of its own.
class NoWindows final : public Session {
public:
    explicit NoWindows(Connection& connection) : Session(connection) {}
};

class X11Backend final : public Backend {
public:
    bool Open(X11Options options, std::string& error);

    Surface& Screen() override {
        saver_->ScreenWanted();
        return connection_.screen();
    }
    void Present(const RECT* rects, size_t count) override { shown_->Present(rects, count); }
    void WillDraw() override { connection_.WillDraw(); }
    uint64_t Now() override { return connection_.Now(); }
    bool Wait(Event& ev, uint64_t deadline) override { return connection_.Wait(ev, deadline); }
    void WakeOn(int fd) override { connection_.WakeOn(fd); }
    bool WokeFor(int fd) override { return connection_.WokeFor(fd); }
    POINT Pointer() override { return connection_.pointer(); }
    void WarpPointer(POINT p) override;
    void ShowPointer(bool show) override;

    void CaptureDesktop() override;
    bool Lock(std::string& error) override { return saver_->Lock(error); }
    bool Cover(std::string& error) override;
    void Uncover() override;
    void Unlock() override { saver_->Unlock(); }

    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override { shown_->TopLevelChanged(hwnd, info); }
    void TopLevelGone(HWND hwnd) override { shown_->TopLevelGone(hwnd); }
    int Dpi() override { return connection_.dpi(); }
    SharedScreen ShareScreen() override { return {connection_.image().segment(), -1}; }
    uint32_t CoverId() override { return static_cast<uint32_t>(saver_->CoverWindow()); }
    RECT DialogArea() override;
    // The cover, a framework's window or our top-level windows show the screen, never the rest.
    bool ShowsBareScreen() override { return false; }

private:
    void Show(Session* session) {
        shown_ = session;
        connection_.SetSession(session);
    }

    // Declared first, so that the sessions go before the connection they use.
    Connection connection_;
    std::unique_ptr<Session> windows_;  // configure mode's top-level windows
    std::unique_ptr<Session> saver_;    // saver mode's: the cover, or a framework's window
    Session* shown_ = nullptr;          // the one that shows the screen now
    std::optional<Picture> desktop_;
};

bool X11Backend::Open(X11Options options, std::string& error) {
    std::optional<Window> target;
    if (options.embedIn) target = static_cast<Window>(*options.embedIn);
    const bool underLocker = options.lockerSegment >= 0;
    if (underLocker) connection_.DrawInto(options.lockerSegment, options.lockerWidth, options.lockerHeight);
    if (!connection_.Open(options.programName, target, error)) return false;
    // Under a locker the locker says it, once, for the screen it holds.
    if (underLocker) QuietWhenConnectionLost();
    if (options.saverOnly) windows_ = std::make_unique<NoWindows>(connection_);
    else windows_ = std::make_unique<TopLevelSession>(connection_, options.programName, std::move(options.icon));
    if (target) saver_ = std::make_unique<EmbeddedSession>(connection_, *target, underLocker);
    else saver_ = std::make_unique<CoverSession>(connection_, options.programName);
    desktop_ = std::move(options.desktop);
    Show(windows_.get());
    if (saver_->OwnsPointer()) connection_.QueryPointer();
    return true;
}

void X11Backend::CaptureDesktop() {
    saver_->CaptureDesktop();
    if (desktop_) connection_.image().Place(*desktop_), saver_->PicturePlaced();
    desktop_.reset();  // a screen of memory that the image holds now
}

bool X11Backend::Cover(std::string& error) {
    if (!saver_->Cover(error)) return false;
    Show(saver_.get());
    return true;
}

void X11Backend::Uncover() {
    saver_->Uncover();
    Show(windows_.get());
}

// Read at each call: monitors come and go during a run.
RECT X11Backend::DialogArea() {
    const Surface& s = connection_.screen();
    return DialogAreaAmong(connection_.Monitors(), connection_.pointer(), s.width, s.height);
}

void X11Backend::WarpPointer(POINT p) {
    if (shown_->OwnsPointer()) connection_.WarpPointer(p);
    else connection_.SetPointer(p);
}

void X11Backend::ShowPointer(bool show) {
    if (!shown_->OwnsPointer() || connection_.PointerHidden() == !show) return;
    connection_.SetPointerHidden(!show);
    shown_->CursorChanged();
    XFlush(connection_.display());
}

}  // namespace

}  // namespace x11

std::unique_ptr<Backend> OpenX11(X11Options options, std::string& error) {
    auto backend = std::make_unique<x11::X11Backend>();
    if (!backend->Open(std::move(options), error)) return nullptr;
    return backend;
}

}  // namespace win::backend
