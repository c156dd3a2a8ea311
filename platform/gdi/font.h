// Fonts: a face that fontconfig finds for a family name, rendered by FreeType at one pixel size,
// with the glyphs of the 256 Windows-1252 bytes rendered in one bit per pixel on first use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace win::gdi {

struct Glyph {
    bool ready = false;
    bool defined = false;  // the face has a glyph for the character (not its .notdef box)
    int advance = 0;       // pixels to the next glyph
    int left = 0, top = 0; // bitmap origin from the pen position; top is above the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> bits;  // width * rows, 1 where the glyph covers the pixel
};

struct FontFace {
    ~FontFace();

    std::string family;
    int pixelSize = 0;  // em height in pixels
    bool bold = false;

    bool opened = false;    // tried to open the face (once)
    void* face = nullptr;   // FT_Face, null when no font could be found
    int ascent = 0, descent = 0, avgCharWidth = 0;
    std::array<Glyph, 256> glyphs;
};

// The face of a font handle, opened on first use; null for an unknown handle.
FontFace* FaceOf(HFONT font);
const Glyph& GlyphOf(FontFace& face, uint8_t byte);
int Height(const FontFace& face);

// The Unicode character a Windows-1252 byte stands for (undefined bytes stand for themselves).
uint32_t Cp1252ToUnicode(uint8_t byte);

// The stock system font (bold), made by the object table.
HFONT MakeStockFont();

}  // namespace win::gdi
