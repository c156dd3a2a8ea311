// Copies between surfaces in device coordinates, shared by BitBlt and StretchBlt.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace win::gdi {

// Combines src's pixels at (sx, sy) with the destination rectangle `d` of `t`, cut to the clip.
// Destination pixels whose source lies outside `src` are left as they are. Source and
// destination may be the same surface and overlap: rows and pieces run in the direction that
// reads every source pixel before it is overwritten.
void Blit(const Target& t, const Rect& d, const backend::Surface& src, int sx, int sy, const raster::Rop& rop,
          uint32_t pattern);

// Scales the source rectangle `s` of `src` onto `d` (both non-empty) by nearest neighbour:
// destination column d.l + i shows source column s.l + floor(i * s.width / d.width), and rows
// likewise. Overlap on one surface is handled as for Blit.
void Stretch(const Target& t, const Rect& d, const backend::Surface& src, const Rect& s, const raster::Rop& rop,
             uint32_t pattern);

// The brush pattern a raster operation needs; false when it needs one and the brush is hollow.
bool PatternFor(const Target& t, const raster::Rop& rop, uint32_t& pattern);

}  // namespace win::gdi
