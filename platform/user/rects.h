// A set of screen or client rectangles kept disjoint: visible regions, update regions, exposure.
#pragma once

#include <vector>

#include "platform/types.h"

namespace win::wm {

class RectSet {
public:
    RectSet() = default;
    explicit RectSet(const RECT& r) { Add(r); }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;

    void Add(const RECT& r);
    void Add(const RectSet& other);
    void Subtract(const RECT& r);
    void Subtract(const RectSet& other);
    void Intersect(const RECT& r);
    void Intersect(const RectSet& other);
    void Offset(int dx, int dy);
    bool Intersects(const RECT& r) const;
    void Clear() { rects_.clear(); }
    // Replaces the set by its bounding rectangle once it has grown past `limit` pieces; for update
    // regions, where painting a little more is harmless.
    void Coarsen(size_t limit);

private:
    std::vector<RECT> rects_;
};

bool RectEmpty(const RECT& r);
RECT RectIntersection(const RECT& a, const RECT& b);
RECT MakeRect(int left, int top, int right, int bottom);  // clamped to 16 bits

}  // namespace win::wm
