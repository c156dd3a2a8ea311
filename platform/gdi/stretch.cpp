// Nearest-neighbour scaling. On 32-bit surfaces every stretching mode keeps one source pixel per
// destination pixel: the first of the source pixels that fall on it.
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"

namespace win::gdi {

namespace {

std::vector<int> g_columns;  // source column of each destination column; kept between calls

// A run of destination columns [x1, x2) that show the consecutive source columns x + offset. A
// shrink by a little is long runs with a dropped column between them, each one memmove.
struct Run {
    int x1, x2, offset;
};
std::vector<Run> g_runs;

void MakeRuns(int first, int last, int base) {
    g_runs.clear();
    for (int x = first; x < last; ++x) {
        const int offset = g_columns[static_cast<size_t>(x - base)] - x;
        if (!g_runs.empty() && g_runs.back().x2 == x && g_runs.back().offset == offset)
            ++g_runs.back().x2;
        else
            g_runs.push_back({x, x + 1, offset});
    }
}

// Copies 1 to 16 pixels between rows that do not overlap: the first and the last few of them,
// overlapping in the middle, in moves of a size the compiler knows. A small shrink is runs of a
// few pixels, and a call of the C library's copy for each cost more than the copying.
inline void CopyShort(uint32_t* to, const uint32_t* from, size_t n) {
    auto move = [&](size_t at, size_t pixels) {
        uint32_t buffer[8];
        std::memcpy(buffer, from + at, pixels * sizeof *to);
        std::memcpy(to + at, buffer, pixels * sizeof *to);
    };
    if (n >= 8) {
        move(0, 8), move(n - 8, 8);
    } else if (n >= 4) {
        move(0, 4), move(n - 4, 4);
    } else if (n >= 2) {
        move(0, 2), move(n - 2, 2);
    } else {
        move(0, 1);
    }
}

// Copies the runs' pieces inside [x1, x2). In place (a row that reads itself) runs that read to
// their left go right to left first, then the others left to right, as InPlaceRow orders pixels.
void CopyRuns(uint32_t* d, const uint32_t* s, const Span* spans, int n, int first, int last, bool inPlace) {
    auto piece = [&](const Run& run, int x1, int x2) {
        const int a = std::max(run.x1, x1), b = std::min(run.x2, x2);
        if (a >= b) return;
        const size_t count = static_cast<size_t>(b - a);
        if (inPlace || count > 16) {
            std::memmove(d + a, s + a + run.offset, count * sizeof *d);
        } else {
            CopyShort(d + a, s + a + run.offset, count);
        }
    };
    const int runs = static_cast<int>(g_runs.size());
    for (int pass = 0; pass < (inPlace ? 2 : 1); ++pass) {
        const bool leftward = inPlace && pass == 0;
        for (int k = 0; k < n; ++k) {
            const Span& span = spans[leftward ? n - 1 - k : k];
            const int x1 = std::max(span.x1, first), x2 = std::min(span.x2, last);
            for (int j = 0; j < runs; ++j) {
                const Run& run = g_runs[static_cast<size_t>(leftward ? runs - 1 - j : j)];
                if (run.x2 <= x1 || run.x1 >= x2) continue;
                if (!inPlace || (run.offset < 0) == leftward) piece(run, x1, x2);
            }
        }
    }
}

// Source row or column of destination index i (0-based) for a scale of `from` onto `to`.
inline int Pick(int start, int i, int from, int to) {
    return start + static_cast<int>(int64_t{i} * from / to);
}

// Destination columns [x1, x2) of one row from source row `s`; cols[x - base] names the source
// column of destination column x.
void GatherRow(uint32_t* d, const uint32_t* s, int x1, int x2, const int* cols, int base,
               const raster::Rop& rop, uint32_t pattern) {
    if (rop.op == raster::Op::Copy) {
        for (int x = x1; x < x2; ++x) d[x] = s[cols[x - base]];
    } else {
        for (int x = x1; x < x2; ++x) d[x] = raster::Reference(rop.code, d[x], s[cols[x - base]], pattern);
    }
}

// A row that reads itself (same surface, same row): columns that read to their left run right to
// left first, over all pieces, then the others left to right, so that every pixel is read before
// it is overwritten.
void InPlaceRow(uint32_t* row, const Span* spans, int n, int first, int last, const int* cols,
                int base, const raster::Rop& rop, uint32_t pattern) {
    for (int k = n - 1; k >= 0; --k) {
        const int x1 = std::max(spans[k].x1, first), x2 = std::min(spans[k].x2, last);
        for (int x = x2 - 1; x >= x1; --x)
            if (cols[x - base] < x) row[x] = raster::Reference(rop.code, row[x], row[cols[x - base]], pattern);
    }
    for (int k = 0; k < n; ++k) {
        const int x1 = std::max(spans[k].x1, first), x2 = std::min(spans[k].x2, last);
        for (int x = x1; x < x2; ++x)
            if (cols[x - base] >= x) row[x] = raster::Reference(rop.code, row[x], row[cols[x - base]], pattern);
    }
}

}  // namespace

void Stretch(const Target& t, const Rect& d, const backend::Surface& src, const Rect& s, const raster::Rop& rop,
             uint32_t pattern) {
    const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    const Rect area = Intersect(d, t.clip->Bounds());
    if (area.Empty()) return;

    // Columns whose source lies inside the source surface; the mapping only grows, so they
    // form one run.
    g_columns.resize(static_cast<size_t>(area.Width()));
    int first = area.r, last = area.l;
    for (int x = area.l; x < area.r; ++x) {
        const int c = Pick(s.l, x - d.l, sw, dw);
        g_columns[static_cast<size_t>(x - area.l)] = c;
        if (c >= 0 && c < src.width) first = std::min(first, x), last = std::max(last, x + 1);
    }
    if (first >= last) return;

    const bool same = src.pixels == t.surface->pixels;
    const bool runs = rop.op == raster::Op::Copy && sw >= dw;
    if (runs) MakeRuns(first, last, area.l);
    backend::Surface& dst = *t.surface;
    auto row = [&](int y) {
        const int sy = Pick(s.t, y - d.t, sh, dh);
        if (sy < 0 || sy >= src.height) return;
        const Span* spans = nullptr;
        const int n = t.clip->RowSpans(y, spans);
        const int* cols = g_columns.data();
        if (runs) {
            CopyRuns(dst.row(y), src.row(sy), spans, n, first, last, same && sy == y);
            return;
        }
        if (same && sy == y) {
            InPlaceRow(dst.row(y), spans, n, first, last, cols, area.l, rop, pattern);
            return;
        }
        for (int k = 0; k < n; ++k) {
            const int x1 = std::max(spans[k].x1, first), x2 = std::min(spans[k].x2, last);
            GatherRow(dst.row(y), src.row(sy), x1, x2, cols, area.l, rop, pattern);
        }
    };
    if (!same) {
        for (int y = area.t; y < area.b; ++y) row(y);
    } else {
        // Rows that read from above run bottom to top first, then the rest top to bottom: with a
        // monotonic mapping no row reads a row written before it.
        for (int y = area.b - 1; y >= area.t; --y)
            if (Pick(s.t, y - d.t, sh, dh) < y) row(y);
        for (int y = area.t; y < area.b; ++y)
            if (Pick(s.t, y - d.t, sh, dh) >= y) row(y);
    }
    Touched(t, area);
}

}  // namespace win::gdi

namespace win {

BOOL StretchBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t sx, int16_t sy,
                int16_t sw, int16_t sh, DWORD rop) {
    const gdi::raster::Rop r = gdi::raster::Decode(rop);
    if (!r.source) return PatBlt(dst, x, y, width, height, rop);
    gdi::Target dt, st;
    if (!gdi::Resolve(dst, dt) || !gdi::Resolve(src, st)) return FALSE;
    // Mirroring by negative sizes is not offered: such a call draws nothing.
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return TRUE;
    uint32_t pattern = 0;
    if (!gdi::PatternFor(dt, r, pattern)) return TRUE;
    const gdi::Rect d = gdi::DeviceRect(*dt.dc, x, y, x + width, y + height);
    const gdi::Rect s = gdi::DeviceRect(*st.dc, sx, sy, sx + sw, sy + sh);
    if (d.Empty() || s.Empty()) return TRUE;
    if (d.Width() == s.Width() && d.Height() == s.Height())
        gdi::Blit(dt, d, *st.surface, s.l, s.t, r, pattern);
    else
        gdi::Stretch(dt, d, *st.surface, s, r, pattern);
    return TRUE;
}

}  // namespace win
