// What every intro family shares: its per-frame drawing objects and the placing of squares.
#include "module/saver/intro_kinds.h"

namespace intro {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int16_t kUnusedHatch = 4;

HBRUSH MakeBrush(FrameObjects::Fill fill) {
    if (fill == FrameObjects::Fill::Black) return CreateSolidBrush(kBlack);
    LOGBRUSH hollow;
    hollow.lbStyle = BS_NULL;
    hollow.lbColor = kBlack;
    hollow.lbHatch = kUnusedHatch;
    return CreateBrushIndirect(&hollow);
}
}  // namespace

FrameObjects::FrameObjects(HDC dc, Fill fill)
    : dc_(dc), pen_(CreatePen(PS_SOLID, 1, kBlack)), brush_(MakeBrush(fill)) {
    oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, brush_);
}

FrameObjects::~FrameObjects() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(brush_);
    DeleteObject(pen_);
}

int16_t FitSquare(const RECT& client, int16_t side) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    int limit = width < height ? width : height;
    if (limit < 0) limit = 0;
    return static_cast<int16_t>(side < limit ? side : limit);
}

int16_t RandomPlace(int16_t origin, int16_t extent, int16_t side) {
    int modulus = extent - side + 1;
    if (modulus < 1) modulus = 1;
    return static_cast<int16_t>(rand() % modulus + origin);
}

}  // namespace intro
