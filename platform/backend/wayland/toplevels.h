// Configure mode: each visible top-level window of the platform becomes an xdg toplevel of its
// own size, fixed (minimum and maximum alike), owned ones with their owner as parent, without the
// compositor's decorations (the platform draws caption and frame). A menu is a subsurface of the
// window it belongs to, so it needs no focus and stands where the platform put it. Where the
// compositor puts a toplevel is its own business: the platform's screen coordinates stay ours.
#pragma once

#include <map>
#include <string>

#include "platform/backend/wayland/connection.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace win::backend::wayland {

class TopLevelSession;

// A configure-mode top-level window: an xdg toplevel, or for a menu a subsurface of its owner.
struct TopLevel {
    View view;
    TopLevelSession* session = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wl_subsurface* subsurface = nullptr;
    TopLevel* parent = nullptr;  // the window a menu hangs on
    HWND hwnd = 0;
    std::string title;
    bool activated = false;  // the compositor's focus, from the toplevel's configure
};

class TopLevelSession final : public Session {
public:
    // `name` is the toplevels' app id.
    TopLevelSession(Connection& connection, std::string name);
    ~TopLevelSession() override;

    // The compositor offers what it takes: xdg-shell.
    bool CanShow() const { return c_.globals().wmBase != nullptr; }

    void Present(const RECT* rects, size_t count) override;
    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override;
    void TopLevelGone(HWND hwnd) override;
    // A dialog is active while the compositor says its toplevel is, which does not come and go
    // with keyboard devices.
    bool Active() const override;
    // A toplevel was configured: whether one of ours is active may have changed.
    void ActivationChanged();

private:
    TopLevel* Find(HWND hwnd);
    void Create(HWND hwnd, const TopLevelInfo& info);
    void Close(TopLevel* t);
    bool FreePlace(const RECT& wanted, HWND owner, RECT& place) const;

    std::string name_;
    std::map<HWND, std::unique_ptr<TopLevel>> topLevels_;
};

}  // namespace win::backend::wayland
