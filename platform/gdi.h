// Drawing: device contexts, bitmaps, pens, brushes, raster operations, text.
#pragma once

#include "platform/types.h"

namespace win {

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
// The third byte from the right is a truth table over pattern 0xF0, source 0xCC and destination
// 0xAA, so the operation can be read from it: here 0xCC | 0xAA = 0xEE, source or destination.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
// 0xF0 & 0xCC = 0xC0 needs both a brush and a source; with a hollow brush selected, BitBlt draws
// nothing and still returns TRUE.
constexpr DWORD MERGECOPY = 0x00C000CA;
// The table byte 0xF0 is the pattern alone, so BitBlt passes the call on to PatBlt before it
// resolves the source context.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stock objects.
constexpr int16_t WHITE_BRUSH = 0;
constexpr int16_t LTGRAY_BRUSH = 1;
constexpr int16_t GRAY_BRUSH = 2;
constexpr int16_t DKGRAY_BRUSH = 3;
constexpr int16_t BLACK_BRUSH = 4;
constexpr int16_t NULL_BRUSH = 5;
constexpr int16_t HOLLOW_BRUSH = NULL_BRUSH;
constexpr int16_t WHITE_PEN = 6;
constexpr int16_t BLACK_PEN = 7;
constexpr int16_t NULL_PEN = 8;
constexpr int16_t SYSTEM_FONT = 13;

// Pen styles.
constexpr int16_t PS_SOLID = 0;
constexpr int16_t PS_NULL = 5;

// Brush styles.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;

// The defaults describe a solid black brush; lbHatch matters only for BS_HATCHED.
struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    int16_t lbHatch = 0;
};

// Mapping modes.
constexpr int16_t MM_TEXT = 1;
// Each axis scales by its own viewport-to-window extent ratio, so equal logical sizes in two
// contexts can differ in device pixels; BitBlt then stretches.
constexpr int16_t MM_ANISOTROPIC = 8;

// Stretching modes.
constexpr int16_t BLACKONWHITE = 1;
constexpr int16_t WHITEONBLACK = 2;
constexpr int16_t COLORONCOLOR = 3;

// Background modes.
constexpr int16_t TRANSPARENT = 1;
constexpr int16_t OPAQUE = 2;

// DrawText flags.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Takes effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_CALCRECT = 0x0400;

// Device contexts and objects.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height);
// Returns the object that was selected before; keep it and select it back before deleting the new
// one.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int16_t index);
HPEN CreatePen(int16_t style, int16_t width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);

// Drawing.
BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom);
BOOL Polygon(HDC hdc, const POINT* points, int16_t count);
DWORD MoveTo(HDC hdc, int16_t x, int16_t y);
BOOL LineTo(HDC hdc, int16_t x, int16_t y);
int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);
COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color);
COLORREF GetPixel(HDC hdc, int16_t x, int16_t y);
BOOL PatBlt(HDC hdc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);
// FALSE means that a context could not be resolved; a width or height of zero or less returns TRUE
// with nothing drawn.
BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t sx, int16_t sy,
            DWORD rop);
// Scaling takes the nearest source pixel at or before the exact place: 4 columns stretched onto 8
// show 0, 0, 1, 1, 2, 2, 3, 3.
BOOL StretchBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t sx, int16_t sy,
                int16_t sw, int16_t sh, DWORD rop);
int16_t SetStretchBltMode(HDC hdc, int16_t mode);
int16_t GetStretchBltMode(HDC hdc);

// Coordinates.
int16_t SetMapMode(HDC hdc, int16_t mode);
int16_t GetMapMode(HDC hdc);
// The previous origin comes back packed in one DWORD, x in the low word and y in the high word, so
// it can be restored later.
DWORD SetViewportOrg(HDC hdc, int16_t x, int16_t y);
DWORD SetViewportExt(HDC hdc, int16_t x, int16_t y);
DWORD SetWindowOrg(HDC hdc, int16_t x, int16_t y);
DWORD SetWindowExt(HDC hdc, int16_t x, int16_t y);

// Text (Windows-1252 bytes).
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int16_t SetBkMode(HDC hdc, int16_t mode);
BOOL TextOut(HDC hdc, int16_t x, int16_t y, const char* text, int16_t count);
int16_t DrawText(HDC hdc, const char* text, int16_t count, RECT* rect, UINT format);
DWORD GetTextExtent(HDC hdc, const char* text, int16_t count);  // MAKELONG(width, height)

}  // namespace win
