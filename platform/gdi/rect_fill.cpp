// Filled and outlined rectangles, inversion, pattern blits and single pixels.
#include "platform/gdi/paint.h"

#include <algorithm>
#include <cstddef>

#include "platform/gdi/changes.h"

namespace win::gdi {

void PaintRect(const Target& t, const Rect& r, const raster::Rop& rop, uint32_t pattern, bool record) {
    if (r.Empty()) return;
    backend::Surface& s = *t.surface;
    const bool fill = rop.op == raster::Op::Pattern || rop.op == raster::Op::Black || rop.op == raster::Op::White;
    if (!fill) {
        t.clip->ForEachSpan(r, false, false, [&](int y, int x1, int x2) {
            raster::Row(rop, s.row(y) + x1, nullptr, x2 - x1, pattern);
        });
        if (record) Touched(t, r);
        return;
    }
    const uint32_t v = rop.op == raster::Op::Pattern ? pattern : rop.op == raster::Op::White ? kWhitePixel : 0;
    // An area larger than a core's cache is mostly not in it (a whole screen): it is written past
    // the cache, unread.
    constexpr int64_t kCachedPixels = (int64_t{1} << 20) / sizeof(uint32_t);
    const bool streamed = int64_t{r.Width()} * r.Height() > kCachedPixels;
    if (record && t.screen) {
        // On the screen only what differs is written and recorded: a square over one drawn
        // before, a strip or a whole screen already black.
        Changes changes;
        t.clip->ForEachSpan(r, false, false, [&](int y, int x1, int x2) {
            uint32_t* p = s.row(y) + x1;
            int lo = -1, hi = -1;
            ForEachDifference(p, nullptr, v, x2 - x1, [&](int a, int b) {
                changes.Add(y, x1 + a, x1 + b);
                if (lo < 0) lo = a;
                hi = b;
            });
            if (lo < 0) return;
            if (streamed) {
                raster::FillStreamed(p + lo, hi - lo, v);
            } else {
                raster::Fill(p + lo, hi - lo, v);
            }
        });
        return;
    }
    // Outlines are mostly one pixel wide: narrow pieces are stored directly.
    t.clip->ForEachSpan(r, false, false, [&](int y, int x1, int x2) {
        uint32_t* p = s.row(y);
        if (x2 - x1 <= 4) {
            for (int x = x1; x < x2; ++x) p[x] = v;
        } else if (streamed) {
            raster::FillStreamed(p + x1, x2 - x1, v);
        } else {
            raster::Fill(p + x1, x2 - x1, v);
        }
    });
    if (record) Touched(t, r);
}

void FillDevice(const Target& t, const Rect& r, uint32_t pixel, bool record) {
    static const raster::Rop kPattern = raster::Decode(PATCOPY);
    PaintRect(t, r, kPattern, pixel, record);
}

namespace {

// Frame when the clip is one rectangle (a window alone on the screen): each edge is cut once,
// then written by a plain loop.
void FrameInRect(backend::Surface& s, const Rect& r, const Rect& clip, uint32_t pixel) {
    const Rect c = Intersect(r, clip);
    if (c.Empty()) return;
    // An outline's top and bottom are single rows far from anything drawn lately.
    if (r.t >= c.t) raster::FillStreamed(s.row(r.t) + c.l, c.r - c.l, pixel);
    if (r.Height() > 1 && r.b - 1 < c.b) raster::FillStreamed(s.row(r.b - 1) + c.l, c.r - c.l, pixel);
    const int y1 = std::max(r.t + 1, c.t), y2 = std::min(r.b - 1, c.b);
    if (y1 >= y2) return;
    const bool left = r.l >= c.l, right = r.r - 1 < c.r && r.r - 1 != r.l;
    const ptrdiff_t stride = s.stride;
    uint32_t* p = s.row(y1);
    const int n = y2 - y1;
    if (left && right) {
        // Both sides in one walk down the rows: half the row steps, and the two stores of a row
        // go to the memory system together.
        uint32_t* l = p + r.l;
        const ptrdiff_t gap = r.r - 1 - r.l;
        for (int i = 0; i < n; ++i, l += stride) l[0] = l[gap] = pixel;
    } else if (left || right) {
        uint32_t* q = p + (left ? r.l : r.r - 1);
        for (int i = 0; i < n; ++i, q += stride) *q = pixel;
    }
}

// An outline changes its four edges, not what they enclose.
void TouchedEdges(const Target& t, const Rect& r) {
    if (r.Width() <= 2 || r.Height() <= 2) {
        Touched(t, r);
        return;
    }
    Touched(t, {r.l, r.t, r.r, r.t + 1});
    Touched(t, {r.l, r.b - 1, r.r, r.b});
    Touched(t, {r.l, r.t + 1, r.l + 1, r.b - 1});
    Touched(t, {r.r - 1, r.t + 1, r.r, r.b - 1});
}

// The 1-pixel outline along the inside edge of `r`.
void Frame(const Target& t, const Rect& r, uint32_t pixel) {
    if (r.Empty()) return;
    if (t.clip->IsRect()) {
        FrameInRect(*t.surface, r, t.clip->Bounds(), pixel);
        TouchedEdges(t, r);
        return;
    }
    FillDevice(t, {r.l, r.t, r.r, r.t + 1}, pixel, false);
    if (r.Height() > 1) FillDevice(t, {r.l, r.b - 1, r.r, r.b}, pixel, false);
    if (r.Height() > 2) {
        // Both sides in one walk down the rows: half the row steps, and the two stores of a row
        // go to the memory system together.
        const int left = r.l, right = r.r - 1;
        backend::Surface& s = *t.surface;
        t.clip->ForEachSpan({r.l, r.t + 1, r.r, r.b - 1}, false, false, [&](int y, int x1, int x2) {
            uint32_t* p = s.row(y);
            if (left >= x1 && left < x2) p[left] = pixel;
            if (right >= x1 && right < x2) p[right] = pixel;
        });
    }
    TouchedEdges(t, r);
}

// A logical rectangle in device coordinates; empty unless left < right and top < bottom.
Rect LogicalRect(const Dc& dc, int l, int t, int r, int b) {
    if (l >= r || t >= b) return {};
    return Ordered(DeviceRect(dc, l, t, r, b));
}

}  // namespace

}  // namespace win::gdi

namespace win {

using gdi::Rect;
using gdi::Target;

BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Target t;
    if (!gdi::Resolve(hdc, t)) return FALSE;
    const Rect r = gdi::LogicalRect(*t.dc, left, top, right, bottom);
    if (r.Empty()) return TRUE;
    uint32_t pen = 0, brush = 0;
    const bool hasPen = gdi::PenPixel(*t.dc, pen);
    // The inside records what it changed itself; a hollow brush leaves it as it was.
    if (gdi::BrushPixel(t.dc->a.brush, brush))
        gdi::FillDevice(t, hasPen ? Rect{r.l + 1, r.t + 1, r.r - 1, r.b - 1} : r, brush);
    if (hasPen) gdi::Frame(t, r, pen);
    return TRUE;
}

int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Target t;
    uint32_t pixel = 0;
    if (!rect || !gdi::Resolve(hdc, t) || !gdi::BrushPixel(brush, pixel)) return 0;
    gdi::FillDevice(t, gdi::LogicalRect(*t.dc, rect->left, rect->top, rect->right, rect->bottom), pixel);
    return 1;
}

int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Target t;
    uint32_t pixel = 0;
    if (!rect || !gdi::Resolve(hdc, t) || !gdi::BrushPixel(brush, pixel)) return 0;
    gdi::Frame(t, gdi::LogicalRect(*t.dc, rect->left, rect->top, rect->right, rect->bottom), pixel);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    Target t;
    if (!rect || !gdi::Resolve(hdc, t)) return;
    static const gdi::raster::Rop kInvert = gdi::raster::Decode(DSTINVERT);
    gdi::PaintRect(t, gdi::LogicalRect(*t.dc, rect->left, rect->top, rect->right, rect->bottom), kInvert, 0);
}

BOOL PatBlt(HDC hdc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
    Target t;
    const gdi::raster::Rop r = gdi::raster::Decode(rop);
    if (r.source || !gdi::Resolve(hdc, t)) return FALSE;
    uint32_t pattern = 0;
    if (r.pattern && !gdi::BrushPixel(t.dc->a.brush, pattern)) return TRUE;  // a hollow brush paints nothing
    gdi::PaintRect(t, gdi::LogicalRect(*t.dc, x, y, x + width, y + height), r, pattern);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color) {
    Target t;
    if (!gdi::Resolve(hdc, t)) return 0xFFFFFFFF;
    const int dx = gdi::DeviceX(*t.dc, x), dy = gdi::DeviceY(*t.dc, y);
    if (!t.clip->Contains(dx, dy)) return 0xFFFFFFFF;
    t.surface->row(dy)[dx] = gdi::ToPixel(color);
    gdi::Touched(t, {dx, dy, dx + 1, dy + 1});
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int16_t x, int16_t y) {
    Target t;
    if (!gdi::Resolve(hdc, t)) return 0xFFFFFFFF;
    const int dx = gdi::DeviceX(*t.dc, x), dy = gdi::DeviceY(*t.dc, y);
    if (!t.clip->Contains(dx, dy)) return 0xFFFFFFFF;
    return gdi::ToColorref(t.surface->row(dy)[dx]);
}

}  // namespace win
