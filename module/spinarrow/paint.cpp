// Painting: a button-face square with a divider and two filled arrows, drawn on a 15 x 15 grid
// stretched over the client area.
#include "module/spinarrow/spinarrow.h"

namespace {
constexpr int16_t kGrid = 15;
constexpr int16_t kDividerY = 7;
constexpr POINT kUpArrow[3] = {{7, 1}, {3, 5}, {11, 5}};
constexpr POINT kDownArrow[3] = {{7, 13}, {3, 9}, {11, 9}};
}  // namespace

void PaintSpinArrow(HWND control) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    RECT client;
    GetClientRect(control, &client);

    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (face) {
        FillRect(dc, &client, face);
        DeleteObject(face);
    }

    HBRUSH textBrush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldBrush = textBrush ? SelectObject(dc, textBrush) : 0;

    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, client.left, client.top);
    SetViewportExt(dc, static_cast<int16_t>(client.right - client.left),
                   static_cast<int16_t>(client.bottom - client.top));
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, kGrid, kGrid);

    // The divider uses the context's own black pen, before ours is selected.
    MoveTo(dc, 0, kDividerY);
    LineTo(dc, kGrid, kDividerY);

    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : 0;
    Polygon(dc, kUpArrow, 3);
    Polygon(dc, kDownArrow, 3);

    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    if (textBrush) DeleteObject(textBrush);
    EndPaint(control, &ps);
}
