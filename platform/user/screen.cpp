// The screen as the window manager sees it: contexts on it clipped to what a window shows, the
// desktop picture kept from the start, pixels carried along when a window moves.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/internal.h"
#include "platform/state.h"
#include "platform/user/wm.h"

namespace win {

using wm::Find;
using wm::Window;

namespace wm {

namespace {

// `desktop` holds `width` times `height` pixels, row after row without padding. It is empty until
// CopyDesktop has found a screen to copy.
struct ScreenState {
    std::vector<uint32_t> desktop;
    int width = 0;
    int height = 0;
    // From GetDC and GetWindowDC until ReleaseDC. A flat table: a tick gets and releases a context
    // or two, and must not allocate once the table has its size.
    std::vector<std::pair<HDC, HWND>> contexts;
};

ScreenState& S() { return platform_state::Get<ScreenState>(); }

// Only grows, and survives the runs on purpose: a clip worked out in one run never matches another.
uint64_t g_generation = 1;

}  // namespace

uint64_t ScreenGeneration() { return g_generation; }
// Has to be called whenever something changes what a window shows; otherwise CachedClientClip goes
// on handing out the old region. One step outdates the clips of all windows at once.
void ScreenArrangementChanged() { ++g_generation; }

void CopyDesktop() {
    ScreenState& s = S();
    // The old picture is dropped before the screen is looked at, so without a screen none remains
    // and RestoreDesktop does nothing.
    s.desktop.clear();
    const backend::Surface* screen = gdi_internal::Screen();
    if (!screen || !screen->pixels) return;
    s.width = screen->width;
    s.height = screen->height;
    s.desktop.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    // Copied by rows, because the surface finds its own row starts while the copy is packed
    // tightly.
    for (int y = 0; y < s.height; ++y) {
        std::memcpy(&s.desktop[static_cast<size_t>(y) * static_cast<size_t>(s.width)], screen->row(y),
                    static_cast<size_t>(s.width) * sizeof(uint32_t));
    }
}

void RestoreDesktop(const RectSet& area) {
    ScreenState& s = S();
    // With nothing to restore, the screen is not even requested for drawing.
    const backend::Surface* screen = area.Rects().empty() ? nullptr : gdi_internal::ScreenToDraw();
    if (!screen || !screen->pixels || s.desktop.empty()) return;
    // The screen may differ in size from when the picture was taken; only the part common to both
    // can be copied.
    const RECT bounds = MakeRect(0, 0, std::min(s.width, screen->width), std::min(s.height, screen->height));
    for (const RECT& piece : area.Rects()) {
        const RECT r = RectIntersection(piece, bounds);
        if (RectEmpty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(screen->row(y) + r.left, &s.desktop[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(r.left)],
                        static_cast<size_t>(r.right - r.left) * sizeof(uint32_t));
        }
        gdi_internal::AddDamage(r);
    }
}

// `dest` says where the pixels shall end up, and `delta` is the way from their old place to the
// new one.
void MoveScreenPixels(const RectSet& dest, POINT delta) {
    const backend::Surface* screen = dest.Rects().empty() ? nullptr : gdi_internal::ScreenToDraw();
    if (!screen || !screen->pixels) return;
    const RECT bounds = ScreenRect();
    struct Piece {
        RECT to;
        std::vector<uint32_t> pixels;
    };
    std::vector<Piece> pieces;
    // Read every source first: the pieces may overlap one another's sources.
    for (const RECT& d : dest.Rects()) {
        RECT to = RectIntersection(d, bounds);
        // The destination is traced back to its source, cut to the screen, and traced forward
        // again. For columns 0 to 100 and a delta of 30, the source -30 to 70 becomes 0 to 70 and
        // the destination 30 to 100; columns 0 to 29 have no source and are left alone.
        RECT from = MakeRect(to.left - delta.x, to.top - delta.y, to.right - delta.x, to.bottom - delta.y);
        from = RectIntersection(from, bounds);
        to = MakeRect(from.left + delta.x, from.top + delta.y, from.right + delta.x, from.bottom + delta.y);
        if (RectEmpty(from)) continue;
        Piece p{to, {}};
        const int w = from.right - from.left;
        for (int y = from.top; y < from.bottom; ++y) {
            const uint32_t* row = screen->row(y) + from.left;
            p.pixels.insert(p.pixels.end(), row, row + w);
        }
        pieces.push_back(std::move(p));
    }
    for (const Piece& p : pieces) {
        const int w = p.to.right - p.to.left;
        for (int y = p.to.top; y < p.to.bottom; ++y) {
            std::memcpy(screen->row(y) + p.to.left, &p.pixels[static_cast<size_t>(y - p.to.top) * static_cast<size_t>(w)],
                        static_cast<size_t>(w) * sizeof(uint32_t));
        }
        gdi_internal::AddDamage(p.to);
    }
}

void ReleaseWindowDCs(HWND hwnd) {
    auto& contexts = S().contexts;
    // The last entry fills the gap, so the index stays put after a removal: the entry that moved
    // in has to be checked as well.
    for (size_t i = 0; i < contexts.size();) {
        if (contexts[i].second == hwnd) {
            gdi_internal::DeleteScreenDC(contexts[i].first);
            contexts[i] = contexts.back();
            contexts.pop_back();
        } else {
            ++i;
        }
    }
}

// `clip` is in screen coordinates, while `origin` is the screen point that becomes (0, 0) for
// drawing. A context that could not be created is not entered in the table.
HDC TrackedScreenDC(HWND hwnd, POINT origin, const std::vector<RECT>& clip) {
    const HDC hdc = gdi_internal::CreateScreenDC(origin, clip);
    if (hdc) S().contexts.emplace_back(hdc, hwnd);
    return hdc;
}

// The window's visible client region, recomputed only when the arrangement has changed.
const RectSet& CachedClientClip(Window* w) {
    // Working out the visible area is saved for as long as the arrangement stands still. The
    // reference returned is to the window's own copy, which the next recomputation overwrites.
    if (w->clientClipGeneration != g_generation) {
        w->clientClip = VisibleClientArea(w);
        w->clientClipGeneration = g_generation;
    }
    return w->clientClip;
}

}  // namespace wm

HDC GetDC(HWND hwnd) {
    // The desktop has no clip of its own: the context covers the whole screen, over all windows.
    if (!hwnd || hwnd == wm::DesktopHandle()) {
        return wm::TrackedScreenDC(hwnd, POINT{}, {wm::ScreenRect()});
    }
    Window* w = Find(hwnd);
    if (!w) return 0;
    return wm::TrackedScreenDC(hwnd, wm::ClientOrigin(w), wm::CachedClientClip(w).Rects());
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd || hwnd == wm::DesktopHandle()) return GetDC(hwnd);
    const Window* w = Find(hwnd);
    if (!w) return 0;
    const RECT r = wm::WindowRectOnScreen(w);
    // The clip covers frame and client area together. Unlike the one in GetDC it is worked out on
    // every call.
    return wm::TrackedScreenDC(hwnd, POINT{r.left, r.top}, wm::VisibleWindowArea(w).Rects());
}

int16_t ReleaseDC(HWND, HDC hdc) {
    auto& contexts = wm::S().contexts;
    // The context alone identifies the entry; the window passed is ignored. One that is not in the
    // table, such as one already removed by ReleaseWindowDCs, gives 0 and is not deleted a second
    // time.
    auto it = std::find_if(contexts.begin(), contexts.end(), [hdc](const auto& c) { return c.first == hdc; });
    if (it == contexts.end()) return 0;
    *it = contexts.back();
    contexts.pop_back();
    gdi_internal::DeleteScreenDC(hdc);
    return 1;
}

}  // namespace win
