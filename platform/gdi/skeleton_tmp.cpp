// Temporary bodies so the tree links while the drawing layer is written.
#include "platform/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/port.h"
#include "platform/user.h"

namespace win {

// The handle functions here return 0, the null handle, so a caller that checks the result takes
// the creation as failed. Parameters are left unnamed because no body reads them.
HDC CreateCompatibleDC(HDC) { return 0; }
BOOL DeleteDC(HDC) { return FALSE; }
HBITMAP CreateCompatibleBitmap(HDC, int16_t, int16_t) { return 0; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return 0; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
HGDIOBJ GetStockObject(int16_t) { return 0; }
HPEN CreatePen(int16_t, int16_t, COLORREF) { return 0; }
HBRUSH CreateSolidBrush(COLORREF) { return 0; }
HBRUSH CreateBrushIndirect(const LOGBRUSH*) { return 0; }
BOOL Rectangle(HDC, int16_t, int16_t, int16_t, int16_t) { return FALSE; }
BOOL Polygon(HDC, const POINT*, int16_t) { return FALSE; }
DWORD MoveTo(HDC, int16_t, int16_t) { return 0; }
BOOL LineTo(HDC, int16_t, int16_t) { return FALSE; }
int16_t FillRect(HDC, const RECT*, HBRUSH) { return 0; }
int16_t FrameRect(HDC, const RECT*, HBRUSH) { return 0; }
void InvertRect(HDC, const RECT*) {}
COLORREF SetPixel(HDC, int16_t, int16_t, COLORREF) { return 0; }
// 0 is also the COLORREF of black, so the result alone does not tell a black pixel from no pixel.
COLORREF GetPixel(HDC, int16_t, int16_t) { return 0; }
BOOL PatBlt(HDC, int16_t, int16_t, int16_t, int16_t, DWORD) { return FALSE; }
BOOL BitBlt(HDC, int16_t, int16_t, int16_t, int16_t, HDC, int16_t, int16_t, DWORD) { return FALSE; }
BOOL StretchBlt(HDC, int16_t, int16_t, int16_t, int16_t, HDC, int16_t, int16_t, int16_t, int16_t, DWORD) {
    return FALSE;
}
int16_t SetStretchBltMode(HDC, int16_t) { return 0; }
int16_t GetStretchBltMode(HDC) { return 0; }
int16_t SetMapMode(HDC, int16_t) { return 0; }
int16_t GetMapMode(HDC) { return 0; }
// The origin and extent setters return the previous pair packed in a DWORD, so 0 reads as (0, 0).
DWORD SetViewportOrg(HDC, int16_t, int16_t) { return 0; }
DWORD SetViewportExt(HDC, int16_t, int16_t) { return 0; }
DWORD SetWindowOrg(HDC, int16_t, int16_t) { return 0; }
DWORD SetWindowExt(HDC, int16_t, int16_t) { return 0; }
COLORREF SetTextColor(HDC, COLORREF) { return 0; }
COLORREF SetBkColor(HDC, COLORREF) { return 0; }
int16_t SetBkMode(HDC, int16_t) { return 0; }
BOOL TextOut(HDC, int16_t, int16_t, const char*, int16_t) { return FALSE; }
// The rectangle is left as passed, even for a caller that asks for it to be measured.
int16_t DrawText(HDC, const char*, int16_t, RECT*, UINT) { return 0; }
// Width and height share the DWORD, so 0 means both are zero.
DWORD GetTextExtent(HDC, const char*, int16_t) { return 0; }

HICON LoadIcon(HINSTANCE, ResourceId) { return 0; }
BOOL DrawIcon(HDC, int16_t, int16_t, HICON) { return FALSE; }

namespace port {
// The flag is not stored: CreateCompatibleBitmap returns 0 whatever is set here.
void SetCreateBitmapFails(bool) {}
void SetIcons(const IconTemplate*, size_t) {}
// Gives null for every id, including those passed to SetIcons, so callers must check before
// dereferencing.
const IconTemplate* FindIcon(uint16_t) { return nullptr; }
}  // namespace port

namespace gdi_internal {
namespace {
// Borrowed, not owned: nothing here frees the surface, so it must outlive its attachment. It stays
// null until AttachScreen is called, and AttachScreen(nullptr) detaches it again.
backend::Surface* g_screen = nullptr;
}
void AttachScreen(backend::Surface* screen) { g_screen = screen; }
backend::Surface* Screen() { return g_screen; }
HDC CreateScreenDC(POINT, const std::vector<RECT>&) { return 0; }
void DeleteScreenDC(HDC) {}
// Clearing matters even with no damage to report, since the caller's vector may still hold
// rectangles from an earlier call.
void TakeDamage(std::vector<RECT>& out) { out.clear(); }
void AddDamage(const RECT&) {}
HFONT CreateDialogFont(const char*, int16_t) { return 0; }
FontMetrics GetFontMetrics(HFONT) { return {}; }
void ResetAll() {}
}  // namespace gdi_internal

}  // namespace win
