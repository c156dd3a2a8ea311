// Rectangle helpers; right and bottom are exclusive, coordinates signed 16-bit.
#include <algorithm>

#include "platform/user/rects.h"
#include "platform/user.h"

namespace win {

void SetRect(RECT* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (r) *r = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* r) {
    if (r) *r = RECT{};
}

void CopyRect(RECT* dst, const RECT* src) {
    if (dst && src) *dst = *src;
}

// A missing rectangle counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || wm::RectEmpty(*r) ? TRUE : FALSE; }

BOOL PtInRect(const RECT* r, POINT pt) {
    // In a rectangle 0,0,10,10 the point (9, 9) is inside and (10, 9) is not, so neighbours
    // sharing an edge never both claim a point.
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom ? TRUE : FALSE;
}

// `dst` may be one of the sources, as the result is complete before it is stored. Without overlap
// it becomes all zero.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    *dst = wm::RectIntersection(*a, *b);
    return wm::RectEmpty(*dst) ? FALSE : TRUE;
}

void UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return;
    // An empty rectangle must not take part in the minimum and maximum: 0,0,0,0 would stretch
    // 50,50,60,60 back to the origin.
    if (wm::RectEmpty(*a)) {
        *dst = wm::RectEmpty(*b) ? RECT{} : *b;
        return;
    }
    if (wm::RectEmpty(*b)) {
        *dst = *a;
        return;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
}

void OffsetRect(RECT* r, int16_t dx, int16_t dy) {
    if (!r) return;
    *r = RECT{static_cast<int16_t>(r->left + dx), static_cast<int16_t>(r->top + dy),
              static_cast<int16_t>(r->right + dx), static_cast<int16_t>(r->bottom + dy)};
}

// Negative amounts shrink. Shrinking too far crosses the edges, 0,0,4,4 by -3 giving 3,3,1,1,
// which IsRectEmpty reports as empty.
void InflateRect(RECT* r, int16_t dx, int16_t dy) {
    if (!r) return;
    *r = RECT{static_cast<int16_t>(r->left - dx), static_cast<int16_t>(r->top - dy),
              static_cast<int16_t>(r->right + dx), static_cast<int16_t>(r->bottom + dy)};
}

}  // namespace win
