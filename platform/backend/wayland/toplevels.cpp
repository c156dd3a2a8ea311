// Configure mode's toplevels (toplevels.h).
#include "platform/backend/wayland/toplevels.h"

#include <algorithm>

#include "platform/keys/keymap.h"
#include "xdg-decoration-client.h"
#include "xdg-shell-client.h"

namespace win::backend::wayland {

namespace {

// An empty or inverted rectangle counts as one pixel, so {10,10,10,40} has width 1. The size
// limits sent to the compositor therefore never become 0, which xdg-shell reads as "no limit".
int Width(const RECT& r) { return std::max(r.right - r.left, 1); }
int Height(const RECT& r) { return std::max(r.bottom - r.top, 1); }

// The compositor sends the toplevel's own configure before this one, so `activated` is already up
// to date when ActivationChanged reads it. The acknowledgement has to precede the commit that
// answers it, hence before Draw.
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* t = static_cast<TopLevel*>(data);
    xdg_surface_ack_configure(surface, serial);
    t->session->ActivationChanged();
    // Only the first configure marks the whole view changed; later ones draw just what is still
    // outstanding.
    if (!t->view.configured) {
        t->view.configured = true;
        t->view.DamageAll();
    }
    t->view.Draw();
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

// The size the compositor suggests is not taken: dialogs keep their size. Whether the toplevel
// is the active one is.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
    auto* t = static_cast<TopLevel*>(data);
    // Each configure carries the complete set of states, so one that leaves out "activated" means
    // the toplevel has lost it.
    t->activated = false;
    // The array's size is in bytes: 8 bytes are two states.
    const size_t count = states ? states->size / sizeof(uint32_t) : 0;
    const auto* state = states ? static_cast<const uint32_t*>(states->data) : nullptr;
    for (size_t i = 0; i < count; ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) t->activated = true;
}
// Only passes the request on as an event. The toplevel stays until the platform reports the window
// gone through TopLevelGone.
void OnToplevelClose(void* data, xdg_toplevel*) {
    auto* t = static_cast<TopLevel*>(data);
    Event ev;
    ev.type = EventType::CloseWindow;
    ev.window = t->hwnd;
    t->view.owner->Push(ev);
}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

// Right and bottom edges are exclusive: spans 0..100 and 100..200 touch but do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT At(const RECT& r, int left, int top) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + Width(r)),
                static_cast<int16_t>(top + Height(r))};
}

}  // namespace

TopLevelSession::TopLevelSession(Connection& connection, std::string name)
    : Session(connection), name_(std::move(name)) {}

TopLevelSession::~TopLevelSession() {
    for (auto& [hwnd, t] : topLevels_) Close(t.get());
}

// All areas are added to all views before any is drawn, so several changed rectangles go into one
// Draw per view.
void TopLevelSession::Present(const RECT* rects, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (auto& [hwnd, t] : topLevels_) t->view.Damage(rects[i]);
    for (auto& [hwnd, t] : topLevels_) t->view.Draw();
    c_.Flush();
}

bool TopLevelSession::Active() const {
    return std::any_of(topLevels_.begin(), topLevels_.end(), [](const auto& t) { return t.second->activated; });
}

// Runs on every surface configure, so the same answer may be given repeatedly. One active toplevel
// is enough to hold the focus for the whole session.
void TopLevelSession::ActivationChanged() {
    if (Active()) c_.FocusIn();
    else c_.FocusOut();
}

// The platform's screen holds one picture of all windows, and each toplevel shows the part under
// its own rectangle; the compositor, though, places each toplevel where it likes. Where two of
// ours overlap on the platform's screen, one would show the other's pixels wherever the
// compositor put it. So a new toplevel that would overlap one of ours is moved, on the platform's
// screen only, beside its owner (right, below, left, above) or else to any free corner; when
// nothing is free it stays.
bool TopLevelSession::FreePlace(const RECT& wanted, HWND owner, RECT& place) const {
    // A place is free when it lies wholly on the screen and meets no other toplevel, so a wanted
    // rectangle that sticks out over an edge is also moved. Menus are left out of the test, since
    // they are positioned on their window.
    auto free = [&](const RECT& r) {
        if (r.left < 0 || r.top < 0 || r.right > c_.screen().width || r.bottom > c_.screen().height) return false;
        for (const auto& [hwnd, t] : topLevels_)
            if (!t->subsurface && t->view.surface && Overlap(r, t->view.rect)) return false;
        return true;
    };
    // False means "keep the wanted place", both here and when no candidate fits; `place` is
    // written only when the result is true.
    if (free(wanted)) return false;
    constexpr int kGap = 8;
    std::vector<RECT> candidates;
    auto it = topLevels_.find(owner);
    if (it != topLevels_.end()) {
        const RECT& o = it->second->view.rect;
        // For example, on an 800x600 screen with the owner at {100,100,700,300} and a 200x100
        // window wanted, the place to the right would end at 908 and is refused, so the one below,
        // at (100,308), is tried next.
        candidates.push_back(At(wanted, o.right + kGap, o.top));
        candidates.push_back(At(wanted, o.left, o.bottom + kGap));
        candidates.push_back(At(wanted, o.left - kGap - Width(wanted), o.top));
        candidates.push_back(At(wanted, o.left, o.top - kGap - Height(wanted)));
    }
    candidates.push_back(At(wanted, 0, 0));
    candidates.push_back(At(wanted, c_.screen().width - Width(wanted), 0));
    candidates.push_back(At(wanted, 0, c_.screen().height - Height(wanted)));
    candidates.push_back(At(wanted, c_.screen().width - Width(wanted), c_.screen().height - Height(wanted)));
    for (const RECT& r : candidates) {
        if (free(r)) {
            place = r;
            return true;
        }
    }
    return false;
}

TopLevel* TopLevelSession::Find(HWND hwnd) {
    auto it = topLevels_.find(hwnd);
    return it == topLevels_.end() ? nullptr : it->second.get();
}

// Gives the view's surface its role: a subsurface for a menu, otherwise an xdg toplevel. A popup
// whose owner is unknown, or for which there is no subcompositor, becomes a toplevel too.
void TopLevelSession::Create(HWND hwnd, const TopLevelInfo& info) {
    const Globals& g = c_.globals();
    auto t = std::make_unique<TopLevel>();
    t->hwnd = hwnd;
    t->title = info.title;
    t->session = this;
    t->view.Make(c_, info.rect);
    TopLevel* owner = Find(info.owner);
    while (owner && owner->parent) owner = owner->parent;  // a menu's menu hangs on the same window
    if (info.popup && owner && g.subcompositor) {
        t->parent = owner;
        t->subsurface = wl_subcompositor_get_subsurface(g.subcompositor, t->view.surface, owner->view.surface);
        // Positions are relative to the parent's surface: a menu at (130,150) on a window at
        // (100,100) goes to (30,50).
        wl_subsurface_set_position(t->subsurface, info.rect.left - owner->view.rect.left,
                                   info.rect.top - owner->view.rect.top);
        // Without this the menu's commits would be held back until the parent's next commit.
        wl_subsurface_set_desync(t->subsurface);
        // A subsurface is never sent a configure, so it may draw at once.
        t->view.configured = true;
        t->view.DamageAll();
        t->view.Draw();
        wl_surface_commit(owner->view.surface);  // the position takes effect with the parent's state
    } else {
        t->xsurface = xdg_wm_base_get_xdg_surface(g.wmBase, t->view.surface);
        xdg_surface_add_listener(t->xsurface, &kSurfaceListener, t.get());
        t->toplevel = xdg_surface_get_toplevel(t->xsurface);
        xdg_toplevel_add_listener(t->toplevel, &kToplevelListener, t.get());
        xdg_toplevel_set_title(t->toplevel, Utf8FromWindows1252(info.title).c_str());
        xdg_toplevel_set_app_id(t->toplevel, name_.c_str());
        // Equal minimum and maximum sizes tell the compositor that the window has a fixed size.
        xdg_toplevel_set_min_size(t->toplevel, Width(info.rect), Height(info.rect));
        xdg_toplevel_set_max_size(t->toplevel, Width(info.rect), Height(info.rect));
        if (owner && owner->toplevel) xdg_toplevel_set_parent(t->toplevel, owner->toplevel);
        if (g.decorations) {
            t->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, t->toplevel);
            zxdg_toplevel_decoration_v1_set_mode(t->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
        wl_surface_commit(t->view.surface);  // no buffer before the first configure
    }
    // The listeners hold the TopLevel's address; moving the unique_ptr into the map leaves that
    // address unchanged.
    topLevels_[hwnd] = std::move(t);
}

void TopLevelSession::TopLevelChanged(HWND hwnd, const TopLevelInfo& info) {
    TopLevel* t = Find(hwnd);
    if (!t) {
        RECT place;
        if (!info.popup && FreePlace(info.rect, info.owner, place)) {
            TopLevelInfo moved = info;
            moved.rect = place;
            Create(hwnd, moved);
            // The platform has to learn the new place, because the view now shows the screen's
            // pixels from there.
            Event ev;
            ev.type = EventType::WindowMoved;
            ev.window = hwnd;
            ev.rect = place;
            c_.Push(ev);
        } else {
            Create(hwnd, info);
        }
        c_.Flush();
        return;
    }
    // `old` refers to the view's own rectangle, so both comparisons must be made before Resize
    // replaces it.
    const RECT& old = t->view.rect;
    const bool moved = old.left != info.rect.left || old.top != info.rect.top;
    const bool resized = Width(old) != Width(info.rect) || Height(old) != Height(info.rect);
    if (moved || resized) {
        if (t->toplevel && resized) {
            xdg_toplevel_set_min_size(t->toplevel, Width(info.rect), Height(info.rect));
            xdg_toplevel_set_max_size(t->toplevel, Width(info.rect), Height(info.rect));
        }
        // A subsurface always has a parent here: Create sets both, and TopLevelGone clears both
        // when the parent goes.
        if (t->subsurface) {
            wl_subsurface_set_position(t->subsurface, info.rect.left - t->parent->view.rect.left,
                                       info.rect.top - t->parent->view.rect.top);
            wl_surface_commit(t->parent->view.surface);
        } else if (t->toplevel && moved && !resized && c_.buttonsDown() > 0 && c_.pointerView() == &t->view &&
                   c_.seat()) {
            // The platform drags the window by its caption: the compositor does the moving, and
            // the press that started it is over for the platform.
            xdg_toplevel_move(t->toplevel, c_.seat(), c_.buttonSerial());
            // During the move the compositor holds the pointer, so the real release may not arrive
            // here; this event ends the press for the platform.
            Event ev;
            ev.type = EventType::ButtonUp;
            ev.button = Button::Left;
            ev.x = c_.pointer().x, ev.y = c_.pointer().y;
            c_.Push(ev);
            c_.ReleaseButtons();
        }
        // Wayland has no request to place a toplevel, so for a plain move this only changes which
        // part of the screen the view shows.
        t->view.Resize(info.rect);
        t->view.Draw();
    }
    if (t->toplevel && t->title != info.title) {
        t->title = info.title;
        xdg_toplevel_set_title(t->toplevel, Utf8FromWindows1252(t->title).c_str());
    }
    c_.Flush();
}

// Role objects go from the innermost outwards: decoration, toplevel, xdg surface, and last the
// view's wl_surface, as the protocols demand. The pointers are cleared because a menu can be
// closed with its window and again when its own TopLevelGone comes.
void TopLevelSession::Close(TopLevel* t) {
    if (t->decoration) zxdg_toplevel_decoration_v1_destroy(t->decoration);
    if (t->toplevel) xdg_toplevel_destroy(t->toplevel);
    if (t->xsurface) xdg_surface_destroy(t->xsurface);
    if (t->subsurface) wl_subsurface_destroy(t->subsurface);
    t->decoration = nullptr, t->toplevel = nullptr, t->xsurface = nullptr, t->subsurface = nullptr;
    t->view.Destroy();
}

void TopLevelSession::TopLevelGone(HWND hwnd) {
    auto it = topLevels_.find(hwnd);
    if (it == topLevels_.end()) return;
    // Menus on this window go first: a subsurface must not outlive its parent's surface.
    for (auto& [h, other] : topLevels_)
        if (other->parent == it->second.get()) {
            // The menu's entry stays in the map until its own handle is reported gone. Create
            // hangs nested menus directly on the top window, so this single pass finds them as
            // well.
            Close(other.get());
            other->parent = nullptr;
        }
    Close(it->second.get());
    // Erasing frees the TopLevel the listeners point to, so its protocol objects must already be
    // destroyed.
    topLevels_.erase(it);
    c_.Flush();
}

}  // namespace win::backend::wayland
