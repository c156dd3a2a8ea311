// The intro's families of kinds, one routine each, and the drawing objects a frame makes for
// itself. Internal to the intro.
#pragma once

#include "module/saver/saver.h"

namespace intro {

// Pens and brushes made for one frame, selected while it draws, and selected back and deleted
// when it ends.
class FrameObjects {
public:
    enum class Fill { Hollow, Black };
    FrameObjects(HDC dc, Fill fill);
    ~FrameObjects();
    FrameObjects(const FrameObjects&) = delete;
    FrameObjects& operator=(const FrameObjects&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_;
    HGDIOBJ oldBrush_;
};

// A square's side for a client area of this size: the drawn side never exceeds the shorter edge,
// so every random place exists even on a screen smaller than the largest square.
int16_t FitSquare(const RECT& client, int16_t side);
// random % (extent - side + 1) + origin, with the modulus never below 1.
int16_t RandomPlace(int16_t origin, int16_t extent, int16_t side);

void DrawRings(const RECT& client, HDC dc, WORD index);    // kinds 0 and 1
void DrawBlackSquares(const RECT& client, HDC dc);         // kind 2
void DrawSlide(const RECT& client, HDC dc, WORD index);    // kinds 3 to 6
void DrawScatter(const RECT& client, HDC dc, WORD index);  // kinds 7 to 10
void DrawZoom(const RECT& client, HDC dc);                 // kind 11
void DrawDrip(const RECT& client, HDC dc);                 // kind 12

}  // namespace intro
