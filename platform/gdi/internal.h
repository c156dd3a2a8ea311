// What the window manager needs from the drawing layer: contexts on the screen surface, the
// record of what changed, and the dialog font. Not for the application.
#pragma once

#include <vector>

#include "platform/backend/backend.h"
#include "platform/types.h"

namespace win::gdi_internal {

// Points the drawing layer at the back end's screen (called by port::Start) or at nothing.
void AttachScreen(backend::Surface* screen);
backend::Surface* Screen();
// The screen, to change its pixels: the back end may first have to finish showing them.
backend::Surface* ScreenToDraw();

// A context that draws on the screen with its logical (0, 0) at `origin` (screen coordinates),
// clipped to the union of `clip` (screen coordinates). It starts with the default attributes.
HDC CreateScreenDC(POINT origin, const std::vector<RECT>& clip);
// Releases a context made by CreateScreenDC (objects the caller selected stay theirs).
void DeleteScreenDC(HDC hdc);

// Screen rectangles drawn on since the last call.
void TakeDamage(std::vector<RECT>& out);
void AddDamage(const RECT& r);

// The dialog font: `face` at `pointSize` points for the back end's dots per inch.
HFONT CreateDialogFont(const char* face, int16_t pointSize);
struct FontMetrics {
    int16_t height = 0;        // ascent + descent, pixels
    int16_t ascent = 0;
    int16_t avgCharWidth = 0;  // as the dialog manager computes dialog units
};
FontMetrics GetFontMetrics(HFONT font);

// Icon pictures: 32 rows of 32 colour digits ('.' transparent) made a drawing object that lives
// as long as the run's objects; null when the table is full. DrawIcon draws one with its
// transparency at (x, y) in the context's coordinates.
HICON MakeIcon(const char* const* rows);
bool IsIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon);

// Frees every object, context and font, with every other record of the run (port::Stop, and
// tests and benchmarks that draw without a port).
void ResetAll();

}  // namespace win::gdi_internal
