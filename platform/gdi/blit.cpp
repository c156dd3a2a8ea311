#include "platform/gdi/blit.h"

#include <cstring>
#include <vector>

#include "platform/gdi/changes.h"
#include "platform/gdi/row_sources.h"

namespace win::gdi {

namespace {

struct Copied {
    int y, x1, x2;
    uintptr_t origin;
};

// Kept between calls, so that a copy allocates nothing once the rows of a screen have been seen.
std::vector<Copied>& CopiedRows() {
    static std::vector<Copied> rows;
    return rows;
}

}  // namespace

bool PatternFor(const Target& t, const raster::Rop& rop, uint32_t& pattern) {
    pattern = 0;
    return !rop.pattern || BrushPixel(t.dc->a.brush, pattern);
}

void Blit(const Target& t, const Rect& d, const backend::Surface& src, int sx, int sy, const raster::Rop& rop,
          uint32_t pattern) {
    const int dx = d.l - sx, dy = d.t - sy;  // destination = source + (dx, dy)
    const Rect r = Intersect(d, {dx, dy, dx + src.width, dy + src.height});
    if (r.Empty()) return;
    const bool same = src.pixels == t.surface->pixels;
    // Moving down: rows from the bottom. Moving right within the same rows: pieces from the
    // right (Row itself handles the overlap inside one piece).
    const bool bottomUp = same && dy > 0;
    const bool rightToLeft = same && dy == 0 && dx > 0;
    backend::Surface& dst = *t.surface;
    // Whole rows of surfaces without padding, all visible, are one block in memory: one memmove.
    // The screen compares first instead (below).
    const Rect& clip = t.clip->Bounds();
    if (!t.screen && rop.op == raster::Op::Copy && t.clip->IsRect() && Intersect(r, clip).Width() == r.Width() &&
        Intersect(r, clip).Height() == r.Height() && r.l == 0 && dx == 0 && r.Width() == dst.stride &&
        src.stride == dst.stride) {
        std::memmove(dst.row(r.t), src.row(r.t - dy), static_cast<size_t>(r.Width()) * r.Height() * sizeof(uint32_t));
        Touched(t, r);
        return;
    }
    // Rows of a large surface lie pages apart, where the hardware does not look ahead: for
    // narrow pieces ask for the rows a few steps ahead ourselves.
    constexpr int kAhead = 4, kNarrow = 512;
    const int ahead = bottomUp ? -kAhead : kAhead;
    auto prefetch = [&](int y, int x1, int n) {
        const int py = y + ahead;
        if (n <= kNarrow && py >= r.t && py < r.b) {
            const uint32_t* nd = dst.row(py) + x1;
            const uint32_t* ns = src.row(py - dy) + (x1 - dx);
            for (int i = 0; i < n; i += 16) {
                __builtin_prefetch(nd + i, 1);
                __builtin_prefetch(ns + i, 0);
            }
        }
    };
    if (!t.screen) {
        t.clip->ForEachSpan(r, bottomUp, rightToLeft, [&](int y, int x1, int x2) {
            prefetch(y, x1, x2 - x1);
            raster::Row(rop, dst.row(y) + x1, src.row(y - dy) + (x1 - dx), x2 - x1, pattern);
        });
        return;
    }
    // On the screen each piece is compared with what it replaces (a copy with its source, any
    // other operation with its result, made aside first) and only what differs is written and
    // recorded. The whole source piece is read before any of it is written, as Row does.
    // A plain copy from a bitmap first asks what the screen row is known to hold: rows copied
    // there before from the same place are left unread.
    const bool known = rop.op == raster::Op::Copy && !same;
    std::vector<Copied>& copied = CopiedRows();
    copied.clear();
    Changes changes;
    uint32_t* scratch = ScratchRow();
    t.clip->ForEachSpan(r, bottomUp, rightToLeft, [&](int y, int x1, int x2) {
        const int n = x2 - x1;
        uintptr_t origin = 0;
        if (known) {
            origin = row_sources::Origin(src, y - dy, dx);
            if (row_sources::Holds(y, x1, x2, origin)) return;
            copied.push_back({y, x1, x2, origin});
        }
        prefetch(y, x1, n);
        uint32_t* d = dst.row(y) + x1;
        const uint32_t* s = src.row(y - dy) + (x1 - dx);
        if (rop.op != raster::Op::Copy && n > kScratchPixels) {  // wider than any surface can be
            raster::Row(rop, d, s, n, pattern);
            changes.Add(y, x1, x2);
            return;
        }
        const uint32_t* want = s;
        if (rop.op != raster::Op::Copy) {
            std::memcpy(scratch, d, static_cast<size_t>(n) * sizeof *d);
            raster::Row(rop, scratch, s, n, pattern);
            want = scratch;
        }
        int lo = -1, hi = -1;
        ForEachDifference(d, want, 0, n, [&](int a, int b) {
            changes.Add(y, x1 + a, x1 + b);
            if (lo < 0) lo = a;
            hi = b;
        });
        if (lo >= 0) std::memmove(d + lo, want + lo, static_cast<size_t>(hi - lo) * sizeof *d);
    });
    // Known only once the copy's own damage, which forgets what its rows held, is recorded.
    changes.Flush();
    for (const Copied& c : copied) row_sources::Set(c.y, c.x1, c.x2, c.origin);
}

}  // namespace win::gdi

namespace win {

BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t sx, int16_t sy,
            DWORD rop) {
    const gdi::raster::Rop r = gdi::raster::Decode(rop);
    if (!r.source) return PatBlt(dst, x, y, width, height, rop);
    gdi::Target dt, st;
    if (!gdi::Resolve(dst, dt) || !gdi::Resolve(src, st, true)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    uint32_t pattern = 0;
    if (!gdi::PatternFor(dt, r, pattern)) return TRUE;
    const gdi::Rect d = gdi::DeviceRect(*dt.dc, x, y, x + width, y + height);
    const gdi::Rect s = gdi::DeviceRect(*st.dc, sx, sy, sx + width, sy + height);
    if (d.Empty() || s.Empty()) return TRUE;
    if (d.Width() == s.Width() && d.Height() == s.Height())
        gdi::Blit(dt, d, *st.surface, s.l, s.t, r, pattern);
    else  // the two mappings scale differently
        gdi::Stretch(dt, d, *st.surface, s, r, pattern);
    return TRUE;
}

}  // namespace win
