// Device-space rectangles and the colour format of our surfaces.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/types.h"

namespace win::gdi {

// A half-open rectangle in device pixels. It is wider than RECT so that the sums of 16-bit
// coordinates and origins never wrap.
struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return r <= l || b <= t; }
    int Width() const { return r - l; }
    int Height() const { return b - t; }
    bool Contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
};

inline Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

inline Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
// For device rectangles inside a surface, whose corners fit in 16 bits.
inline RECT ToRECT(const Rect& r) {
    RECT out;
    out.left = static_cast<int16_t>(r.l);
    out.top = static_cast<int16_t>(r.t);
    out.right = static_cast<int16_t>(r.r);
    out.bottom = static_cast<int16_t>(r.b);
    return out;
}

// COLORREF is 0x00BBGGRR; surfaces hold 0x00RRGGBB.
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
inline COLORREF ToColorref(uint32_t p) { return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu); }

constexpr uint32_t kWhitePixel = 0x00FFFFFF;

}  // namespace win::gdi
