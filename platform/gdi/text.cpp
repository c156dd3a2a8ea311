// Text output in the selected font: TextOut, DrawText and GetTextExtent. Glyphs are drawn one bit
// per pixel in the text colour, like the old raster fonts; in OPAQUE mode the text's cell is
// filled with the background colour first.
#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/paint.h"

namespace win::gdi {

namespace {

// Measuring and drawing share one walk over the characters, so a text's width and its pixels agree
// on which bytes count. Each entry point first needs a face for the selected font and returns zero
// without one. DrawText then splits its text into g_lines, as offsets into the caller's string,
// and either measures those lines or hands each to DrawRun with the box as the clip. Every layout
// replaces g_lines, so its entries are valid only with the text of the current call.
struct Line {
    int start = 0, length = 0;
};
std::vector<Line> g_lines;  // DrawText's layout; kept between calls

// A negative count asks for the length up to the terminator; any other count is taken as given,
// without looking for one. Null text is empty whatever the count.
int Length(const char* text, int16_t count) {
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// Calls f(byte, underlined) for each character shown. With `prefix`, '&' underlines the character
// after it and "&&" shows one '&'.
template <class F>
void ForEachShown(const char* p, int n, bool prefix, F&& f) {
    for (int i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(p[i]);
        bool underline = false;
        if (prefix && c == '&') {
            // A lone '&' at the end shows nothing and takes no width.
            if (++i >= n) break;
            c = static_cast<uint8_t>(p[i]);
            underline = c != '&';
        }
        // Line breaks have no glyph or advance here, which matters for TextOut and DT_SINGLELINE,
        // whose text is not split at them.
        if (c == '\r' || c == '\n') continue;
        f(c, underline);
    }
}

int Width(FontFace& face, const char* p, int n, bool prefix) {
    int w = 0;
    ForEachShown(p, n, prefix, [&](uint8_t c, bool) { w += GlyphOf(face, c).advance; });
    return w;
}

// Draws one line with its cell's top-left at (x, y), inside `limit`; returns its width.
int DrawRun(const Target& t, FontFace& face, int x, int y, const char* p, int n, bool prefix, const Rect& limit) {
    const DcAttributes& a = t.dc->a;
    const int width = Width(face, p, n, prefix);
    // Clipping affects only what is painted; the returned width stays that of the whole run.
    const Rect cell = Intersect({x, y, x + width, y + Height(face)}, limit);
    if (cell.Empty()) return width;
    if (a.bkMode == OPAQUE) FillDevice(t, cell, ToPixel(a.bkColor), false);
    const uint32_t ink = ToPixel(a.textColor);
    const int baseline = y + face.ascent;
    int pen = x;
    ForEachShown(p, n, prefix, [&](uint8_t c, bool underline) {
        const Glyph& g = GlyphOf(face, c);
        for (int gy = 0; gy < g.rows; ++gy) {
            // Rows count down from g.top above the baseline: with the baseline at 20 and top 9,
            // row 0 lands on y 11.
            const int py = baseline - g.top + gy;
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = pen + g.left + gx;
                if (g.bits[static_cast<size_t>(gy * g.width + gx)] && cell.Contains(px, py)) PutPixel(t, px, py, ink);
            }
        }
        // The underline lies one row below the baseline and spans the full advance, so it can be
        // wider than the glyph.
        if (underline)
            for (int px = pen; px < pen + g.advance; ++px)
                if (cell.Contains(px, baseline + 1)) PutPixel(t, px, baseline + 1, ink);
        pen += g.advance;
    });
    Touched(t, cell);
    return width;
}

// Breaks [start, end) into lines no wider than `maxWidth` at blanks; a word wider than that
// stands on a line of its own.
void Wrap(FontFace& face, const char* p, int start, int end, int maxWidth, bool prefix) {
    int s = start;
    while (true) {
        // This also takes an empty range, so a blank line in the text still gets an entry and its
        // height.
        if (Width(face, p + s, end - s, prefix) <= maxWidth) {
            g_lines.push_back({s, end - s});
            return;
        }
        int cut = -1;
        // The last blank that fits wins. With advances of 10 and maxWidth 55, "aa bb cc" cuts at
        // index 5 (50 wide) and the next line starts at "cc". Starting at s + 1 makes every line
        // at least one byte long, so the loop advances.
        for (int i = s + 1; i < end; ++i)
            if (p[i] == ' ' && Width(face, p + s, i - s, prefix) <= maxWidth) cut = i;
        if (cut < 0) {
            cut = s + 1;
            while (cut < end && p[cut] != ' ') ++cut;
        }
        g_lines.push_back({s, cut - s});
        // Blanks at the break belong to neither line, and trailing ones do not start another.
        s = cut;
        while (s < end && p[s] == ' ') ++s;
        if (s >= end) return;
    }
}

void Layout(FontFace& face, const char* p, int n, UINT format, int maxWidth) {
    g_lines.clear();
    const bool prefix = !(format & DT_NOPREFIX);
    if (format & DT_SINGLELINE) {
        g_lines.push_back({0, n});
        return;
    }
    int pos = 0;
    // Using <= lets a final LF open one more, empty line: "a\n" gives {0, 1} and {2, 0}.
    while (pos <= n) {
        int end = pos;
        while (end < n && p[end] != '\n') ++end;
        int stop = end;
        if (stop > pos && p[stop - 1] == '\r') --stop;
        if (format & DT_WORDBREAK)
            Wrap(face, p, pos, stop, maxWidth, prefix);
        else
            g_lines.push_back({pos, stop - pos});
        if (end >= n) break;
        pos = end + 1;
    }
}

}  // namespace

}  // namespace win::gdi

namespace win {

using gdi::FontFace;
using gdi::Rect;
using gdi::Target;

BOOL TextOut(HDC hdc, int16_t x, int16_t y, const char* text, int16_t count) {
    Target t;
    if (!gdi::Resolve(hdc, t)) return FALSE;
    FontFace* face = gdi::FaceOf(t.dc->a.font);
    if (!face) return FALSE;
    // The limit is effectively none; the halves keep its own width and height within an int.
    gdi::DrawRun(t, *face, gdi::DeviceX(*t.dc, x), gdi::DeviceY(*t.dc, y), text, gdi::Length(text, count), false,
                 {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2});
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, int16_t count) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    FontFace* face = dc ? gdi::FaceOf(dc->a.font) : nullptr;
    if (!face) return 0;
    const int w = gdi::Width(*face, text, gdi::Length(text, count), false);
    // Width goes in the low word and height in the high word: 50 by 16 gives 0x00100032.
    return static_cast<DWORD>(static_cast<uint16_t>(w)) | (static_cast<DWORD>(gdi::Height(*face)) << 16);
}

int16_t DrawText(HDC hdc, const char* text, int16_t count, RECT* rect, UINT format) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    FontFace* face = dc ? gdi::FaceOf(dc->a.font) : nullptr;
    if (!face || !rect || !text) return 0;
    const int n = gdi::Length(text, count);
    const bool prefix = !(format & DT_NOPREFIX);
    const Rect box = gdi::Ordered(gdi::DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom));
    const int lineHeight = gdi::Height(*face);
    if (n == 0) {
        if (format & DT_CALCRECT) rect->right = rect->left, rect->bottom = rect->top;
        return 0;
    }
    gdi::Layout(*face, text, n, format, box.Width());
    const int total = lineHeight * static_cast<int>(gdi::g_lines.size());

    // Only the right and bottom edges change, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& line : gdi::g_lines)
            widest = std::max(widest, gdi::Width(*face, text + line.start, line.length, prefix));
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + total);
        return static_cast<int16_t>(total);
    }

    Target t;
    if (!gdi::Resolve(hdc, t)) return 0;
    int y = box.t;
    // A 16-high line in a 40-high box moves down by 12.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y += (box.Height() - lineHeight) / 2;
    for (const auto& line : gdi::g_lines) {
        const char* p = text + line.start;
        // Text wider than a centred or right-aligned box gets an x left of the box, and DrawRun
        // cuts off the overhang.
        const int w = gdi::Width(*face, p, line.length, prefix);
        int x = box.l;
        if (format & DT_CENTER)
            x += (box.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = box.r - w;
        gdi::DrawRun(t, *face, x, y, p, line.length, prefix, box);
        y += lineHeight;
    }
    return static_cast<int16_t>(total);
}

}  // namespace win
