// The attributes of a context that the drawing calls read: modes, colours and the mapping.
#include "platform/gdi/dc.h"

namespace win {

namespace {

// Going through uint16_t keeps the sign of a negative x out of the upper half: (-1, 2) packs to
// 0x0002FFFF.
DWORD Pack(POINT p) { return static_cast<DWORD>(static_cast<uint16_t>(p.x)) | (static_cast<DWORD>(static_cast<uint16_t>(p.y)) << 16); }

gdi::DcAttributes* Attributes(HDC hdc) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    return dc ? &dc->a : nullptr;
}

// Sets a point attribute and returns the old one packed as (x, y); 0 for an unknown context.
template <class Member>
DWORD SetPoint(HDC hdc, Member member, int16_t x, int16_t y, bool extent) {
    gdi::DcAttributes* a = Attributes(hdc);
    if (!a) return 0;
    POINT& p = a->*member;
    // Read before the extent check, so a refused extent still returns the current value and the
    // result does not show whether the change was made.
    const DWORD old = Pack(p);
    // Extents only mean something in the scalable mode and can never be zero.
    if (extent && (a->mapMode != MM_ANISOTROPIC || x == 0 || y == 0)) return old;
    p.x = x;
    p.y = y;
    return old;
}

}  // namespace

int16_t SetStretchBltMode(HDC hdc, int16_t mode) {
    gdi::DcAttributes* a = Attributes(hdc);
    // An unknown context and a mode out of range both return 0 and change nothing.
    if (!a || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
    const int16_t old = a->stretchMode;
    a->stretchMode = mode;
    return old;
}

int16_t GetStretchBltMode(HDC hdc) {
    const gdi::DcAttributes* a = Attributes(hdc);
    return a ? a->stretchMode : 0;
}

int16_t SetMapMode(HDC hdc, int16_t mode) {
    gdi::DcAttributes* a = Attributes(hdc);
    if (!a || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
    const int16_t old = a->mapMode;
    a->mapMode = mode;
    // Drops the old scale, so a later switch to MM_ANISOTROPIC starts at one to one until new
    // extents are set. The origins are kept.
    if (mode == MM_TEXT) a->windowExt = a->viewportExt = POINT{1, 1};
    return old;
}

int16_t GetMapMode(HDC hdc) {
    const gdi::DcAttributes* a = Attributes(hdc);
    return a ? a->mapMode : 0;
}

// Origins can be set in either mode, since DeviceX and DeviceY use them in both. Extents need
// MM_ANISOTROPIC selected first, or they are ignored.
DWORD SetViewportOrg(HDC hdc, int16_t x, int16_t y) { return SetPoint(hdc, &gdi::DcAttributes::viewportOrg, x, y, false); }
DWORD SetWindowOrg(HDC hdc, int16_t x, int16_t y) { return SetPoint(hdc, &gdi::DcAttributes::windowOrg, x, y, false); }
DWORD SetViewportExt(HDC hdc, int16_t x, int16_t y) { return SetPoint(hdc, &gdi::DcAttributes::viewportExt, x, y, true); }
DWORD SetWindowExt(HDC hdc, int16_t x, int16_t y) { return SetPoint(hdc, &gdi::DcAttributes::windowExt, x, y, true); }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    gdi::DcAttributes* a = Attributes(hdc);
    if (!a) return 0;
    const COLORREF old = a->textColor;
    // Keeps the 24 colour bits and clears the top byte: 0x02123456 is stored as 0x00123456.
    a->textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    gdi::DcAttributes* a = Attributes(hdc);
    if (!a) return 0;
    const COLORREF old = a->bkColor;
    a->bkColor = color & 0x00FFFFFF;
    return old;
}

int16_t SetBkMode(HDC hdc, int16_t mode) {
    gdi::DcAttributes* a = Attributes(hdc);
    if (!a || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int16_t old = a->bkMode;
    a->bkMode = mode;
    return old;
}

}  // namespace win
