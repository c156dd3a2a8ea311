#include "platform/gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/objects.h"
#include "platform/run.h"

namespace win::gdi {

namespace {

// The font library and the faces it opened are caches that every run shares, for the process's life.
FT_Library g_library = nullptr;
// Kept apart from the pointer so that a failed start of FreeType is not tried again for each font.
bool g_libraryTried = false;

FT_Library Library() {
    if (!g_libraryTried) {
        g_libraryTried = true;
        if (FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
    }
    return g_library;
}

// The file fontconfig picks for a family (and weight); empty when it has none at all.
std::string MatchFile(const std::string& family, bool bold, int& index) {
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return file;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to come before FcFontMatch, which expects a pattern already
    // completed by the configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied into the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

FT_Face OpenFace(const std::string& family, bool bold, int pixelSize) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    // The second round is for a family whose file FreeType cannot open or cannot set to this size.
    for (const std::string& name : {family, std::string("sans-serif")}) {
        int index = 0;
        const std::string file = MatchFile(name, bold, index);
        if (file.empty()) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.c_str(), index, &face) != 0) continue;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0) return face;
        FT_Done_Face(face);
    }
    return nullptr;
}

// Ascent and descent as the system takes them from a TrueType face: the OS/2 table's Windows
// values, scaled and rounded; the horizontal header's where that table is missing.
void Measure(FontFace& f) {
    auto* face = static_cast<FT_Face>(f.face);
    if (!face) {
        // Estimates for a face without a file: 13 pixels give an ascent of 122 / 10 = 12, a
        // descent of 2 and a width of 6.
        f.ascent = (f.pixelSize * 9 + 5) / 10;
        f.descent = std::max(1, f.pixelSize / 5);
        f.avgCharWidth = std::max(1, f.pixelSize / 2);
        return;
    }
    const double scale = static_cast<double>(f.pixelSize) / (face->units_per_EM ? face->units_per_EM : 2048);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double up = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    // The face's descender is negative below the baseline while the table's value is positive,
    // hence the minus. A zero in the table counts as missing.
    const double down = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
    f.ascent = static_cast<int>(std::lround(up * scale));
    f.descent = static_cast<int>(std::lround(down * scale));
    // Dialog units: the width of the alphabet in both cases over 52, rounded as the dialog
    // manager rounds it.
    int width = 0;
    // Opening a face thus also renders these 52 glyphs and keeps them.
    for (const char* p = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *p; ++p)
        width += GlyphOf(f, static_cast<uint8_t>(*p)).advance;
    // Dividing by 26, adding 1 and halving rounds the average: a sum of 338 (6.5 a letter) gives
    // 13, then 14 / 2 = 7.
    f.avgCharWidth = std::max(1, (width / 26 + 1) / 2);
}

void Open(FontFace& f) {
    if (f.opened) return;
    // Set before the attempt, so a face that fails to open keeps its estimated metrics and is not
    // searched for again.
    f.opened = true;
    f.face = OpenFace(f.family, f.bold, f.pixelSize);
    Measure(f);
}

void Render(FontFace& f, Glyph& g, uint8_t byte) {
    // Set first, so a control character or a failed load stays an empty glyph and is not tried
    // again.
    g.ready = true;
    auto* face = static_cast<FT_Face>(f.face);
    if (!face || byte < 0x20) return;  // control characters take no room
    const FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(byte));
    // Index 0 is the font's shape for a missing character. It is still rendered; only this flag
    // tells the difference.
    g.defined = index != 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    // The advance comes in 64ths of a pixel and is rounded: 416 (6.5 pixels) gives 448 >> 6 = 7.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
        // Rows lie pitch bytes apart, which can be more than the width needs.
        const unsigned char* line = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // Mono rows pack eight pixels a byte, highest bit first: x = 10 is bit 5 of byte 1.
            // Other bitmaps are read as one byte a pixel, set from 128 up.
            const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[x >> 3] >> (7 - (x & 7))) & 1)
                                                                : line[x] >= 128;
            g.bits[static_cast<size_t>(y * g.width + x)] = on ? 1 : 0;
        }
    }
}

// Faces already made, by family, size and weight: fonts of the same kind share one face and its
// rendered glyphs, however many handles the callers create.
std::vector<std::weak_ptr<FontFace>> g_faces;

std::shared_ptr<FontFace> SharedFace(const std::string& family, int pixelSize, bool bold) {
    // The list holds weak pointers, so a face closes with its last font; the entries left behind
    // are cleared here.
    std::erase_if(g_faces, [](const std::weak_ptr<FontFace>& w) { return w.expired(); });
    for (const auto& w : g_faces) {
        auto f = w.lock();
        if (f && f->family == family && f->pixelSize == pixelSize && f->bold == bold) return f;
    }
    auto face = std::make_shared<FontFace>();
    face->family = family;
    face->pixelSize = pixelSize;
    face->bold = bold;
    g_faces.push_back(face);
    return face;
}

HFONT NewFont(const char* family, int pixelSize, bool bold) {
    HGDIOBJ h = 0;
    Object* o = NewObject(Kind::Font, h);
    if (!o) return 0;
    // The size is clamped before the lookup, so requests for 600 and 512 pixels share one face.
    o->font = SharedFace(family && *family ? family : "Arial", std::clamp(pixelSize, 1, 512), bold);
    return h;
}

}  // namespace

// FT_Done_Face needs the library still open, so g_library must outlive every face.
FontFace::~FontFace() {
    if (face) FT_Done_Face(static_cast<FT_Face>(face));
}

uint32_t Cp1252ToUnicode(uint8_t byte) {
    static const uint16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Unicode's first 256 codes: 0x93 is entry 19, 0x201C, and 0x41
    // stays 0x41.
    return byte >= 0x80 && byte < 0xA0 ? k80[byte - 0x80] : byte;
}

FontFace* FaceOf(HFONT font) {
    Object* o = FindObject(font, Kind::Font);
    if (!o || !o->font) return nullptr;
    // Opening here, not at creation, means a font that is never used costs no file search. The
    // pointer returned stays owned by the font object.
    Open(*o->font);
    return o->font.get();
}

const Glyph& GlyphOf(FontFace& face, uint8_t byte) {
    Glyph& g = face.glyphs[byte];
    if (!g.ready) Render(face, g, byte);
    return g;
}

int Height(const FontFace& face) { return face.ascent + face.descent; }

// The system font: the sans face in bold at 10 points, about the old system font's 16 pixels.
HFONT MakeStockFont() {
    // 13 is what CreateDialogFont's formula gives for 10 points at 96 dpi: 996 / 72, cut to a
    // whole number.
    HFONT h = NewFont("Arial", 13, true);
    if (Object* o = FindObject(h)) o->stock = true;
    return h;
}

}  // namespace win::gdi

namespace win::gdi_internal {

HFONT CreateDialogFont(const char* face, int16_t pointSize) {
    const int dpi = run::Started() ? run::Backend().Dpi() : 96;
    // The system's height for a point size: -MulDiv(points, dpi, 72), an em height in pixels.
    const int pixels = (std::max<int>(pointSize, 1) * dpi + 36) / 72;
    return gdi::NewFont(face, pixels, false);
}

// An unknown font leaves the metrics at their defaults.
FontMetrics GetFontMetrics(HFONT font) {
    FontMetrics m;
    if (gdi::FontFace* f = gdi::FaceOf(font)) {
        m.height = static_cast<int16_t>(gdi::Height(*f));
        m.ascent = static_cast<int16_t>(f->ascent);
        m.avgCharWidth = static_cast<int16_t>(f->avgCharWidth);
    }
    return m;
}

}  // namespace win::gdi_internal
