// The primitive writes every drawing call is built from: a raster operation over a clipped
// device rectangle, and single pixels.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace win::gdi {

// Applies `rop` (one that reads no source) to `r` cut to the clip; records the change unless the
// caller records a larger area itself.
void PaintRect(const Target& t, const Rect& r, const raster::Rop& rop, uint32_t pattern, bool record = true);

// Fills `r` with one colour.
void FillDevice(const Target& t, const Rect& r, uint32_t pixel, bool record = true);

// Writes one pixel when the clip holds it; no change is recorded (callers record their bounds).
inline void PutPixel(const Target& t, int x, int y, uint32_t pixel) {
    if (t.clip->Contains(x, y)) t.surface->row(y)[x] = pixel;
}

// A rectangle with its corners put in order.
inline Rect Ordered(const Rect& r) {
    return {std::min(r.l, r.r), std::min(r.t, r.b), std::max(r.l, r.r), std::max(r.t, r.b)};
}

}  // namespace win::gdi
