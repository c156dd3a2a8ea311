// Lines with the pen, and filled polygons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdi/paint.h"

namespace win::gdi {

namespace {

// Device points of one polygon and the crossings of one scan line; kept between calls.
std::vector<POINT> g_points;
std::vector<double> g_crossings;

// The pixels from (x0, y0) towards (x1, y1), the end point excluded, as the system draws.
void Line(const Target& t, int x0, int y0, int x1, int y1, uint32_t pixel) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        PutPixel(t, x, y, pixel);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    Touched(t, {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}

// Fills the pixels inside the polygon by the alternate (even-odd) rule. A vertex names a pixel,
// as the pen's end points do, so pixel (x, y) is in when the point (x, y) is.
void FillPolygon(const Target& t, const std::vector<POINT>& pts, uint32_t pixel) {
    int top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) top = std::min<int>(top, p.y), bottom = std::max<int>(bottom, p.y);
    const size_t n = pts.size();
    for (int y = top; y < bottom; ++y) {
        const double yc = y;
        g_crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            const double ya = std::min(a.y, b.y), yb = std::max(a.y, b.y);
            if (yc < ya || yc >= yb) continue;
            g_crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(g_crossings.begin(), g_crossings.end());
        for (size_t k = 0; k + 1 < g_crossings.size(); k += 2) {
            const int x1 = static_cast<int>(std::ceil(g_crossings[k]));
            const int x2 = static_cast<int>(std::ceil(g_crossings[k + 1]));
            FillDevice(t, {x1, y, x2, y + 1}, pixel, false);
        }
    }
}

}  // namespace

}  // namespace win::gdi

namespace win {

DWORD MoveTo(HDC hdc, int16_t x, int16_t y) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    if (!dc) return 0;
    const POINT old = dc->a.position;
    dc->a.position = POINT{x, y};
    return static_cast<DWORD>(static_cast<uint16_t>(old.x)) | (static_cast<DWORD>(static_cast<uint16_t>(old.y)) << 16);
}

BOOL LineTo(HDC hdc, int16_t x, int16_t y) {
    gdi::Target t;
    if (!gdi::Resolve(hdc, t)) return FALSE;
    const POINT from = t.dc->a.position;
    t.dc->a.position = POINT{x, y};
    uint32_t pen = 0;
    if (gdi::PenPixel(*t.dc, pen))
        gdi::Line(t, gdi::DeviceX(*t.dc, from.x), gdi::DeviceY(*t.dc, from.y), gdi::DeviceX(*t.dc, x),
                  gdi::DeviceY(*t.dc, y), pen);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int16_t count) {
    gdi::Target t;
    if (!points || count < 2 || !gdi::Resolve(hdc, t)) return FALSE;
    auto& pts = gdi::g_points;
    pts.clear();
    gdi::Rect bounds{gdi::DeviceX(*t.dc, points[0].x), gdi::DeviceY(*t.dc, points[0].y), 0, 0};
    bounds.r = bounds.l, bounds.b = bounds.t;
    for (int i = 0; i < count; ++i) {
        // Device coordinates stay within 16 bits for any sensible mapping; clamp the rest.
        const int x = std::clamp(gdi::DeviceX(*t.dc, points[i].x), -32768, 32767);
        const int y = std::clamp(gdi::DeviceY(*t.dc, points[i].y), -32768, 32767);
        pts.push_back(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        bounds = {std::min(bounds.l, x), std::min(bounds.t, y), std::max(bounds.r, x), std::max(bounds.b, y)};
    }
    uint32_t pixel = 0;
    if (gdi::BrushPixel(t.dc->a.brush, pixel)) {
        gdi::FillPolygon(t, pts, pixel);
        gdi::Touched(t, bounds);
    }
    if (gdi::PenPixel(*t.dc, pixel)) {
        for (size_t i = 0; i < pts.size(); ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % pts.size()];
            gdi::Line(t, a.x, a.y, b.x, b.y, pixel);
        }
    }
    return TRUE;
}

}  // namespace win
