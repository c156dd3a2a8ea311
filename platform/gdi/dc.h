// Device contexts: where drawing goes (the screen or a memory bitmap), its clip region, the
// selected objects and the attributes, and the mapping from logical to device coordinates.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace win::gdi {

struct DcAttributes {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;  // memory contexts only
    int16_t stretchMode = BLACKONWHITE;
    int16_t mapMode = MM_TEXT;
    POINT windowOrg, viewportOrg;
    POINT windowExt{1, 1}, viewportExt{1, 1};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int16_t bkMode = OPAQUE;
    POINT position;  // MoveTo's current position, logical
};

struct Dc {
    bool used = false;
    bool screen = false;
    POINT origin;  // device position of the logical origin before mapping (screen contexts)
    Region clip;   // device coordinates; the selected bitmap's bounds for memory contexts
    DcAttributes a;
};

Dc* FindDc(HDC hdc);

// Where one drawing call writes: the surface, the clip in its coordinates, and whether changes
// are recorded for presenting.
struct Target {
    Dc* dc = nullptr;
    backend::Surface* surface = nullptr;
    const Region* clip = nullptr;
    bool screen = false;
};
// False when the context does not exist or has nothing to draw on. A bitmap resolved is taken
// to be drawn on unless `readOnly` (a copy's source).
bool Resolve(HDC hdc, Target& t, bool readOnly = false);

// Logical to device coordinates.
int DeviceX(const Dc& dc, int x);
int DeviceY(const Dc& dc, int y);
// A logical rectangle's corners in device coordinates, not reordered.
Rect DeviceRect(const Dc& dc, int l, int t, int r, int b);

// Records that `r` (device coordinates) may have changed, cut to the clip.
void Touched(const Target& t, const Rect& r);

// The colour of a brush handle or of a system colour + 1; false for a hollow or unknown brush.
bool BrushPixel(HBRUSH brush, uint32_t& pixel);
// The colour of the context's pen; false for a null pen.
bool PenPixel(const Dc& dc, uint32_t& pixel);

}  // namespace win::gdi
