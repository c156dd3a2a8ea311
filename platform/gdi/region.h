// A clip region: the union of rectangles, kept as horizontal bands of sorted, disjoint spans,
// so that every pixel is visited once and drawing can walk rows in either direction.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/geometry.h"

namespace win::gdi {

struct Span {
    int x1 = 0, x2 = 0;  // half-open
};

class Region {
public:
    // The region becomes `r` (or empty when `r` is).
    void SetRect(const Rect& r);
    // The region becomes the union of `rects`, cut to `bound`. Reuses its storage.
    void SetUnion(const Rect* rects, size_t count, const Rect& bound);

    bool Empty() const { return bands_.empty(); }
    // True when the region is one rectangle (its bounds).
    bool IsRect() const { return bands_.size() == 1 && bands_[0].count == 1; }
    const Rect& Bounds() const { return bounds_; }
    bool Contains(int x, int y) const;

    // The spans of row `y`, left to right; returns their count (0 outside the region).
    int RowSpans(int y, const Span*& spans) const;

    // Calls f(y, x1, x2) for every piece of `r` inside the region, row by row. Rows run bottom
    // to top when `bottomUp`, pieces in a row right to left when `rightToLeft`.
    template <class F>
    void ForEachSpan(const Rect& r, bool bottomUp, bool rightToLeft, F&& f) const;

private:
    struct Band {
        int y1, y2;
        size_t first, count;
    };
    int BandIndex(int y) const;
    // The bands [lo, hi) that meet rows [y1, y2).
    void BandRange(int y1, int y2, int& lo, int& hi) const;

    std::vector<Band> bands_;
    std::vector<Span> spans_;
    Rect bounds_;
    std::vector<int> edges_;   // scratch for SetUnion
    std::vector<Span> row_;    // scratch for SetUnion
    mutable int hint_ = 0;     // band of the last lookup: rows are mostly visited in order
};

template <class F>
void Region::ForEachSpan(const Rect& r, bool bottomUp, bool rightToLeft, F&& f) const {
    const Rect c = Intersect(r, bounds_);
    if (c.Empty()) return;
    int lo = 0, hi = 0;
    BandRange(c.t, c.b, lo, hi);
    for (int i = 0; i < hi - lo; ++i) {
        const Band& band = bands_[static_cast<size_t>(bottomUp ? hi - 1 - i : lo + i)];
        const int y1 = std::max(band.y1, c.t), y2 = std::min(band.y2, c.b);
        const Span* spans = spans_.data() + band.first;
        const int n = static_cast<int>(band.count);
        if (n == 1) {  // the common band of one span: cut it once, not on every row
            const int x1 = std::max(spans[0].x1, c.l), x2 = std::min(spans[0].x2, c.r);
            if (x1 >= x2) continue;
            for (int j = 0; j < y2 - y1; ++j) f(bottomUp ? y2 - 1 - j : y1 + j, x1, x2);
            continue;
        }
        for (int j = 0; j < y2 - y1; ++j) {
            const int y = bottomUp ? y2 - 1 - j : y1 + j;
            for (int k = 0; k < n; ++k) {
                const Span& s = spans[rightToLeft ? n - 1 - k : k];
                const int x1 = std::max(s.x1, c.l), x2 = std::min(s.x2, c.r);
                if (x1 < x2) f(y, x1, x2);
            }
        }
    }
}

}  // namespace win::gdi
