// Configure mode: each visible top-level window of the platform (the configure dialog, the
// boxes it opens) becomes an undecorated X window at the same place, owned ones transient for
// their owner; the platform draws frame and caption itself.
#pragma once

#include "platform/backend/x11/connection.h"

#include <map>
#include <vector>

namespace win::backend::x11 {

class TopLevelSession final : public Session {
public:
    // `name` is the windows' class; `icon` the desktop's icon for them (kIconSide square, ARGB),
    // empty for none.
    TopLevelSession(Connection& connection, std::string name, std::vector<uint32_t> icon);
    ~TopLevelSession() override;

    void Present(const RECT* rects, size_t count) override;
    void TopLevelChanged(HWND hwnd, const TopLevelInfo& info) override;
    void TopLevelGone(HWND hwnd) override;
    void CursorChanged() override;

    // No focus at all is not another program's.
    bool Owns(Window window) const override { return window == 0 || Find(window); }
    POINT ToScreen(Window window, int x, int y, int rootX, int rootY) override;
    void Exposed(const XExposeEvent& e) override;
    void Configured(const XConfigureEvent& e) override;
    void WindowManagerAsked(const XClientMessageEvent& e) override;
    // Without a window manager nobody else gives a dialog the keyboard: it takes the focus once
    // the server has mapped it (a menu never does).
    void Mapped(Window window) override;

private:
    // A top-level window shown as an X window of its own at the same place; it shows the
    // screen's pixels under its rectangle.
    struct TopLevel {
        Window xwindow = 0;
        RECT rect;  // screen coordinates, as the platform placed it
        std::string title;
        HWND owner = 0;
        bool popup = false;
        bool mapped = false;
    };
    const TopLevel* Find(Window xwindow, HWND* hwnd = nullptr) const;
    TopLevel* Find(Window xwindow, HWND* hwnd = nullptr);
    Window Create(const TopLevelInfo& info);
    void SetTitle(Window xwindow, const std::string& title);
    void SetIcon(Window xwindow);
    // A window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a window whose own
    // property names itself (a property left behind by a manager that is gone names no such window).
    bool WindowManagerRuns();
    // Gives a dialog the input focus unless it is a menu or a window manager runs.
    void Focus(TopLevel& t);

    std::string name_;
    std::vector<uint32_t> icon_;
    Atom wmDelete_ = 0;
    std::map<HWND, TopLevel> topLevels_;
};

}  // namespace win::backend::x11
