/*
 * Region arithmetic on lists of plain rectangles. Everything rests on two primitives: the
 * intersection of two rectangles, and the difference, which splits what remains into bands. Each
 * operation that cuts or shifts builds a new list and swaps it in, dropping empty pieces as it
 * goes. Pieces in a set therefore never overlap and are never empty, which lets the intersection
 * of two sets work pair by pair without merging. The order of the pieces carries no meaning.
 */
#include "platform/user/rects.h"

#include <algorithm>

namespace win::wm {

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Appends the pieces of `r` that lie outside `cut` (at most four bands).
void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    // The top and bottom bands take the full width, the side bands only the height of the overlap,
    // so no two share a pixel. Cutting 4,4,6,6 from 0,0,10,10 leaves 0,0,10,4, then 0,6,10,10,
    // then 0,4,4,6 and 6,4,10,6.
    RECT i = RectIntersection(r, cut);
    if (RectEmpty(i)) {
        out.push_back(r);
        return;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
}

}  // namespace

// Rectangles with crossed edges count as empty too.
bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Any empty result is turned into all zeros, so callers never see crossed edges.
    if (RectEmpty(r)) return RECT{};
    return r;
}

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom)};
}

RECT RectSet::Bounds() const {
    if (rects_.empty()) return RECT{};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void RectSet::Add(const RECT& r) {
    if (RectEmpty(r)) return;
    // Keep the pieces disjoint: only what no existing piece covers is added.
    std::vector<RECT> pieces{r};
    // The new rectangle is whittled down by each existing piece in turn; what survives touches
    // none of them. Once nothing is left it was covered already and the set stays as it is.
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) AppendDifference(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void RectSet::Add(const RectSet& other) {
    for (const RECT& r : other.rects_) Add(r);
}

void RectSet::Subtract(const RECT& r) {
    if (RectEmpty(r)) return;
    std::vector<RECT> next;
    for (const RECT& have : rects_) AppendDifference(have, r, next);
    rects_.swap(next);
}

void RectSet::Subtract(const RectSet& other) {
    for (const RECT& r : other.rects_) Subtract(r);
}

// An empty `r` empties the set, whereas Subtract ignores one.
void RectSet::Intersect(const RECT& r) {
    std::vector<RECT> next;
    for (const RECT& have : rects_) {
        RECT i = RectIntersection(have, r);
        if (!RectEmpty(i)) next.push_back(i);
    }
    rects_.swap(next);
}

void RectSet::Intersect(const RectSet& other) {
    std::vector<RECT> next;
    for (const RECT& a : rects_) {
        for (const RECT& b : other.rects_) {
            RECT i = RectIntersection(a, b);
            if (!RectEmpty(i)) next.push_back(i);  // disjoint, as both sets are
        }
    }
    rects_.swap(next);
}

void RectSet::Offset(int dx, int dy) {
    std::vector<RECT> next;
    for (const RECT& r : rects_) {
        // Clamping can flatten a piece pushed past the 16-bit range: 32760 to 32767 moved right by
        // 10 has both edges at 32767 and is dropped.
        RECT m = MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        if (!RectEmpty(m)) next.push_back(m);
    }
    rects_.swap(next);
}

bool RectSet::Intersects(const RECT& r) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const RECT& have) { return !RectEmpty(RectIntersection(have, r)); });
}

void RectSet::Coarsen(size_t limit) {
    // A single rectangle is trivially disjoint, so the set stays valid, though it now covers the
    // gaps between its former pieces as well.
    if (rects_.size() > limit) rects_ = {Bounds()};
}

}  // namespace win::wm
