// The back end on X: one connection, and the sessions that show the screen on it. The top-level
// windows show it until the platform covers; then the cover, or a framework's window, does.
#include "platform/backend/x11/x11.h"

#include "platform/backend/icon_argb.h"
#include "platform/backend/x11/connection.h"
#include "platform/backend/x11/cover.h"
#include "platform/backend/x11/embedded.h"
#include "platform/backend/x11/toplevels.h"

#include <algorithm>

namespace win::backend {

namespace x11 {

namespace {

void PlacePicture(Surface& s, const Picture& picture) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.row(y)[x] = (y < picture.height && x < picture.width)
                              ? picture.pixels[static_cast<size_t>(y) * picture.width + x]
                              : 0;
}

class X11Backend final : public Backend {
public:
    bool Open(const X11Options& options, std::string& error);

    Surface& Screen() override { return connection_.screen(); }
    void Present(const RECT* rects, size_t count) override { shown_->Present(rects, count); }
    uint64_t Now() override { return connection_.Now(); }
    bool Wait(Event& ev, uint64_t deadline) override { return connection_.Wait(ev, deadline); }
    POINT Pointer() override { return connection_.pointer(); }
    void WarpPointer(POINT p) override;
    void ShowPointer(bool show) override;
    bool Grab() override;
    void Ungrab() override { saver_->Unlock(); }
    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override { shown_->TopLevelChanged(hwnd, info); }
    void TopLevelGone(HWND hwnd) override { shown_->TopLevelGone(hwnd); }
    int Dpi() override { return connection_.dpi(); }

    void CaptureDesktop(const Picture* desktop);
    bool Cover(std::string& error);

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
};

bool X11Backend::Open(const X11Options& options, std::string& error) {
    std::optional<Window> target;
    if (options.framework) target = static_cast<Window>(options.frameworkWindow);
    if (!connection_.Open("korvane-bitmap6", target, error)) return false;
    const port::IconTemplate* icon = options.iconId ? port::FindIcon(options.iconId) : nullptr;
    windows_ = std::make_unique<TopLevelSession>(connection_, "korvane-bitmap6",
                                                 icon ? IconArgb(*icon) : std::vector<uint32_t>());
    if (target) saver_ = std::make_unique<EmbeddedSession>(connection_, *target);
    else saver_ = std::make_unique<CoverSession>(connection_, "korvane-bitmap6");
    Show(windows_.get());
    if (saver_->OwnsPointer()) connection_.QueryPointer();

    if (options.framework || options.saverMode) {
        CaptureDesktop(options.desktop);
        if (!Cover(error)) return false;
    }
    return true;
}

void X11Backend::CaptureDesktop(const Picture* desktop) {
    saver_->CaptureDesktop();
    if (desktop) PlacePicture(connection_.screen(), *desktop);
}

bool X11Backend::Cover(std::string& error) {
    if (!saver_->Lock(error)) return false;
    if (!saver_->Cover(error)) {
        saver_->Unlock();
        return false;
    }
    Show(saver_.get());
    return true;
}

bool X11Backend::Grab() {
    std::string error;
    return saver_->Lock(error);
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

std::unique_ptr<Backend> OpenX11(const X11Options& options, std::string& error) {
    auto backend = std::make_unique<x11::X11Backend>();
    if (!backend->Open(options, error)) return nullptr;
    return backend;
}

}  // namespace win::backend
