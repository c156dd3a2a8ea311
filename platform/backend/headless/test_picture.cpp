// A procedural desktop: a gradient background, icons, three overlapping windows with title bars,
// lines of "text", a bar chart and rings, and a task bar. Everything is placed in proportion to
// the surface size, and the "text" comes from a fixed sequence, so the picture never varies.
#include "platform/backend/headless/test_picture.h"

#include <algorithm>
#include <cmath>

namespace win::backend {

namespace {

// Packs 0x00RRGGBB and clamps each part first, so a sum that runs over cannot spill into the next
// colour: Rgb(300, -5, 16) is 0xFF0010.
uint32_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// Places and clips the drawing. Callers turn fractions of the surface into pixels with X and Y,
// and Fill cuts what lies outside, so shapes built on it may reach over the edges. It keeps a
// reference, so the surface must outlive it.
class Painter {
public:
    explicit Painter(const Surface& s) : s_(s) {}

    int X(double fraction) const { return static_cast<int>(std::lround(fraction * s_.width)); }
    int Y(double fraction) const { return static_cast<int>(std::lround(fraction * s_.height)); }

    // The right and bottom edges are not part of the rectangle, so shapes that share an edge do
    // not overlap.
    void Fill(int left, int top, int right, int bottom, uint32_t color) const {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, s_.width), bottom = std::min(bottom, s_.height);
        // The max keeps the range from running backwards. A rectangle starting at 700 on a surface
        // 640 wide has right cut to 640, and the fill from 700 to 700 does nothing.
        for (int y = top; y < bottom; ++y) std::fill(s_.row(y) + left, s_.row(y) + std::max(left, right), color);
    }

    // A left-to-right blend from `from` to `to`.
    void Gradient(int left, int top, int right, int bottom, uint32_t from, uint32_t to) const {
        int width = std::max(right - left, 1);
        for (int x = std::max(left, 0); x < std::min(right, s_.width); ++x) {
            // t runs from 0 to just under 256, so the first column is exactly `from` and the last
            // stops short of `to`: with a width of 100 it is 253. It counts from the uncut left
            // edge, so clipping does not shift the blend.
            int t = (x - left) * 256 / width;
            auto mix = [&](int shift) {
                int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
                return a + (b - a) * t / 256;
            };
            Fill(x, top, x + 1, bottom, Rgb(mix(16), mix(8), mix(0)));
        }
    }

    void Frame(int left, int top, int right, int bottom, uint32_t color) const {
        Fill(left, top, right, top + 1, color);
        Fill(left, bottom - 1, right, bottom, color);
        Fill(left, top, left + 1, bottom, color);
        Fill(right - 1, top, right, bottom, color);
    }

    const Surface& surface() const { return s_; }

private:
    const Surface& s_;
};

// A fixed pseudo-random sequence for word lengths and colours.
class Sequence {
public:
    int Next(int range) {
        state_ = state_ * 1103515245u + 12345u;
        // The high bits are used because the low bits of such a generator repeat after short
        // periods. The range must be above zero.
        return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(range));
    }

private:
    // The start value is fixed, so a new Sequence gives the same numbers again. An added or moved
    // call to Next changes what is drawn after it.
    uint32_t state_ = 20061;
};

void Background(const Painter& p) {
    const Surface& s = p.surface();
    for (int y = 0; y < s.height; ++y) {
        uint32_t* row = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            // Scales the position to 0 to 255 over the surface; the max avoids a division by zero
            // when a side is one pixel long.
            int fx = x * 255 / std::max(s.width - 1, 1), fy = y * 255 / std::max(s.height - 1, 1);
            // The stripes are counted in pixels, 8 wide along a row, and do not grow with the
            // surface.
            int stripe = ((x + y) / 8) % 2 ? 10 : 0;  // fine diagonal texture
            row[x] = Rgb(30 + fx / 2 + stripe, 90 + fy / 3, 170 - fx / 4 + fy / 5 + stripe);
        }
    }
}

// Rows of dark dashes of varying length: lines of text as seen from afar.
void TextLines(const Painter& p, Sequence& seq, int left, int top, int right, int bottom, uint32_t ink) {
    // The lower limits keep the dashes at least a pixel high and the loop moving down on tiny
    // surfaces.
    int lineHeight = std::max(p.Y(14.0 / 480), 4);
    int glyph = std::max(lineHeight / 3, 1);
    for (int y = top + lineHeight / 2; y + glyph <= bottom; y += lineHeight) {
        int x = left;
        // A line ends up to a third of the width short of the right edge, for a ragged margin.
        int lineEnd = right - seq.Next(std::max((right - left) / 3, 1));
        while (x < lineEnd) {
            // At a width of 640 a word is 8 to 47 pixels long. How many words fit, and so how many
            // numbers are taken from the sequence, depends on the surface size.
            int word = std::max(p.X((8 + seq.Next(40)) / 640.0), 2);
            p.Fill(x, y, std::min(x + word, lineEnd), y + glyph, ink);
            x += word + std::max(p.X(5.0 / 640), 2);
        }
    }
}

// A framed window with a gradient title bar and a title; returns the client area's top.
int Window(const Painter& p, Sequence& seq, int left, int top, int right, int bottom, uint32_t titleFrom,
           uint32_t titleTo) {
    p.Fill(left, top, right, bottom, Rgb(192, 192, 192));
    p.Frame(left, top, right, bottom, Rgb(0, 0, 0));
    int border = std::max(p.X(3.0 / 640), 1);
    // At 640x480 the border is 3 and the title bar 18 high, so the client area starts 21 below the
    // top.
    int titleBottom = top + border + std::max(p.Y(18.0 / 480), 3);
    p.Gradient(left + border, top + border, right - border, titleBottom, titleFrom, titleTo);
    TextLines(p, seq, left + border * 4, top + border, left + (right - left) / 2, titleBottom, Rgb(255, 255, 255));
    // The side of the title bar's button, taken from the bar's height: 21 - 6 = 15 at 640x480.
    int box = titleBottom - top - border * 2;
    p.Fill(right - border - box, top + border + 1, right - border - 1, titleBottom - 1, Rgb(192, 192, 192));
    p.Fill(left + border, titleBottom, right - border, bottom - border, Rgb(255, 255, 255));
    return titleBottom;
}

void Icons(const Painter& p, Sequence& seq) {
    static const uint32_t kColours[] = {0xE04040, 0xF0C020, 0x40B040, 0x8040C0, 0x2080E0};
    // Both sides come from the height, so icons stay square whatever the shape of the surface.
    int size = std::max(p.Y(32.0 / 480), 2);
    for (int i = 0; i < 5; ++i) {
        int left = p.X(16.0 / 640), top = p.Y((20 + i * 70) / 480.0);
        p.Fill(left, top, left + size, top + size, kColours[i]);
        p.Fill(left + size / 4, top + size / 4, left + size * 3 / 4, top + size * 3 / 4, Rgb(255, 255, 255));
        p.Frame(left, top, left + size, top + size, Rgb(0, 0, 0));
        // The label may reach a quarter of the icon's size past it on either side.
        TextLines(p, seq, left - size / 4, top + size, left + size * 5 / 4, top + size * 3 / 2, Rgb(255, 255, 255));
    }
}

void BarChart(const Painter& p, int left, int top, int right, int bottom) {
    static const uint32_t kBars[] = {0xFF0000, 0xFF8000, 0xFFFF00, 0x00C000, 0x00C0FF, 0x0040FF, 0xC000FF};
    int n = static_cast<int>(sizeof kBars / sizeof kBars[0]);
    int step = std::max((right - left) / n, 1);
    for (int i = 0; i < n; ++i) {
        // As 5 and 7 share no factor, each bar has its own height: 3, 8, 6, 4, 9, 7 and 5 tenths
        // of the chart.
        int height = (bottom - top) * (3 + (i * 5) % 7) / 10;
        p.Fill(left + i * step + step / 6, bottom - height, left + (i + 1) * step - step / 6, bottom, kBars[i]);
    }
    p.Fill(left, bottom, right, bottom + 1, Rgb(0, 0, 0));
}

void Rings(const Painter& p, int left, int top, int right, int bottom) {
    const Surface& s = p.surface();
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double ring = std::max((right - left) / 14.0, 1.0);
    for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, s.width); ++x) {
            // The number of the ring the pixel lies in, counted from the centre. A ring is a
            // fourteenth of the width, so seven fit between the centre and a side.
            int k = static_cast<int>(std::hypot(x - cx, y - cy) / ring);
            // The products wrap at 256 and throw neighbouring rings far apart in colour: ring 0 is
            // (0, 80, 160), ring 1 is (97, 133, 55).
            int r = (k * 97) % 256, g = (k * 53 + 80) % 256, b = (k * 151 + 160) % 256;
            // This writes to the row directly and not through Fill, so the loop bounds above have
            // to do the clipping.
            s.row(y)[x] = Rgb(r, g, b);
        }
    }
}

void TaskBar(const Painter& p, Sequence& seq) {
    int top = p.Y(450.0 / 480);
    p.Fill(0, top, p.surface().width, p.surface().height, Rgb(192, 192, 192));
    p.Fill(0, top, p.surface().width, top + 1, Rgb(255, 255, 255));
    for (int i = 0; i < 4; ++i) {
        // At a width of 640 the buttons are 104 wide with gaps of 6.
        int left = p.X((4 + i * 110) / 640.0), right = p.X((108 + i * 110) / 640.0);
        int btop = top + p.Y(4.0 / 480), bbottom = p.Y(476.0 / 480);
        p.Frame(left, btop, right, bbottom, Rgb(64, 64, 64));
        TextLines(p, seq, left + 4, btop, right - 4, bbottom, Rgb(0, 0, 0));
    }
}

}  // namespace

// Draws from back to front, so the order of the calls decides what covers what. One Sequence runs
// through all the parts, which ties the look of each to those drawn before it. An empty surface is
// left alone.
void DrawTestPicture(const Surface& surface) {
    if (surface.width <= 0 || surface.height <= 0) return;
    Painter p(surface);
    Sequence seq;
    Background(p);
    Icons(p, seq);

    // Window returns where its client area begins, and the contents must be drawn before the next
    // window, which overlaps this one.
    int top = Window(p, seq, p.X(90 / 640.0), p.Y(30 / 480.0), p.X(400 / 640.0), p.Y(300 / 480.0), 0x000080, 0x1084D0);
    TextLines(p, seq, p.X(100 / 640.0), top, p.X(390 / 640.0), p.Y(292 / 480.0), Rgb(0, 0, 0));

    top = Window(p, seq, p.X(330 / 640.0), p.Y(110 / 480.0), p.X(610 / 640.0), p.Y(330 / 480.0), 0x800000, 0xD08410);
    BarChart(p, p.X(345 / 640.0), top + p.Y(10 / 480.0), p.X(595 / 640.0), p.Y(315 / 480.0));

    top = Window(p, seq, p.X(170 / 640.0), p.Y(250 / 480.0), p.X(420 / 640.0), p.Y(440 / 480.0), 0x006000, 0x40C040);
    Rings(p, p.X(175 / 640.0), top, p.X(415 / 640.0), p.Y(436 / 480.0));

    TaskBar(p, seq);
}

}  // namespace win::backend
