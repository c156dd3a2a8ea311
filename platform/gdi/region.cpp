/*
 * Builds a clip region as horizontal bands and answers row and point queries on it. SetRect and
 * SetUnion rewrite the whole region, and each band names its stretch of the shared span array by
 * first index and count. A point query goes through RowSpans to BandIndex, which may move hint_
 * even though it is const, so lookups from several threads on one region need a lock around them.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace win::gdi {

void Region::SetRect(const Rect& r) {
    bands_.clear();
    spans_.clear();
    hint_ = 0;
    if (r.Empty()) {
        bounds_ = {};
        return;
    }
    spans_.push_back({r.l, r.r});
    bands_.push_back({r.t, r.b, 0, 1});
    bounds_ = r;
}

void Region::SetUnion(const Rect* rects, size_t count, const Rect& bound) {
    bands_.clear();
    spans_.clear();
    edges_.clear();
    hint_ = 0;
    bounds_ = {};
    for (size_t i = 0; i < count; ++i) {
        const Rect c = Intersect(rects[i], bound);
        if (c.Empty()) continue;
        edges_.push_back(c.t);
        edges_.push_back(c.b);
    }
    // The sorted, distinct edges cut the area into strips in which no rectangle begins or ends.
    // Rows [0,10) and [5,15) give edges 0, 5, 10, 15, so each strip below is either fully covered
    // by a rectangle or not touched by it.
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    for (size_t e = 0; e + 1 < edges_.size(); ++e) {
        const int y1 = edges_[e], y2 = edges_[e + 1];
        row_.clear();
        for (size_t i = 0; i < count; ++i) {
            const Rect c = Intersect(rects[i], bound);
            if (!c.Empty() && c.t <= y1 && c.b >= y2) row_.push_back({c.l, c.r});
        }
        if (row_.empty()) continue;
        std::sort(row_.begin(), row_.end(), [](const Span& a, const Span& b) { return a.x1 < b.x1; });
        // Merge touching and overlapping spans.
        size_t out = 0;
        for (size_t k = 1; k < row_.size(); ++k) {
            // Spans are half-open, so an equal edge also joins: [0,5) and [5,9) become [0,9).
            if (row_[k].x1 <= row_[out].x2)
                row_[out].x2 = std::max(row_[out].x2, row_[k].x2);
            else
                row_[++out] = row_[k];
        }
        row_.resize(out + 1);

        // A band with the same spans as the one just above it extends that band.
        if (!bands_.empty()) {
            Band& last = bands_.back();
            // Without the y2 test, equal bands on both sides of an uncovered gap would merge and
            // fill it.
            if (last.y2 == y1 && last.count == row_.size() &&
                std::equal(row_.begin(), row_.end(), spans_.begin() + static_cast<ptrdiff_t>(last.first),
                           [](const Span& a, const Span& b) { return a.x1 == b.x1 && a.x2 == b.x2; })) {
                last.y2 = y2;
                continue;
            }
        }
        bands_.push_back({y1, y2, spans_.size(), row_.size()});
        spans_.insert(spans_.end(), row_.begin(), row_.end());
    }

    if (bands_.empty()) return;
    bounds_ = {spans_[0].x1, bands_.front().y1, spans_[0].x2, bands_.back().y2};
    // Band order gives the top and bottom at once, but the leftmost and rightmost spans can be in
    // any band.
    for (const Span& s : spans_) {
        bounds_.l = std::min(bounds_.l, s.x1);
        bounds_.r = std::max(bounds_.r, s.x2);
    }
}

int Region::BandIndex(int y) const {
    const int n = static_cast<int>(bands_.size());
    if (n == 0 || y < bands_.front().y1 || y >= bands_.back().y2) return -1;
    int h = std::clamp(hint_, 0, n - 1);
    if (y >= bands_[h].y1 && y < bands_[h].y2) return h;
    for (int d : {1, -1}) {  // the neighbours first: walks go row by row
        const int k = h + d;
        if (k >= 0 && k < n && y >= bands_[k].y1 && y < bands_[k].y2) return hint_ = k;
    }
    // Finds the first band ending below y. With bands [0,5) and [8,10), y = 6 finds the second,
    // which starts too late, hence -1.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y2; });
    if (it == bands_.end() || y < it->y1) return -1;  // a gap between bands
    return hint_ = static_cast<int>(it - bands_.begin());
}

void Region::BandRange(int y1, int y2, int& lo, int& hi) const {
    auto first = std::upper_bound(bands_.begin(), bands_.end(), y1, [](int v, const Band& b) { return v < b.y2; });
    // Searching from `first` keeps lo <= hi. For the rows [5,8) between bands [0,5) and [8,10),
    // both come out as 1, an empty range.
    auto last = std::lower_bound(first, bands_.end(), y2, [](const Band& b, int v) { return b.y1 < v; });
    lo = static_cast<int>(first - bands_.begin());
    hi = static_cast<int>(last - bands_.begin());
}

int Region::RowSpans(int y, const Span*& spans) const {
    const int k = BandIndex(y);
    if (k < 0) {
        spans = nullptr;
        return 0;
    }
    // Points into spans_, so the result holds only until the next SetRect or SetUnion.
    spans = spans_.data() + bands_[k].first;
    return static_cast<int>(bands_[k].count);
}

bool Region::Contains(int x, int y) const {
    const Span* spans = nullptr;
    const int n = RowSpans(y, spans);
    for (int k = 0; k < n; ++k)
        if (x >= spans[k].x1 && x < spans[k].x2) return true;
    return false;
}

}  // namespace win::gdi
