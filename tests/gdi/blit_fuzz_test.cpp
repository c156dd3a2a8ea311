// Seeded random blits and stretches through the fast paths, compared with a plain reference: the
// source read whole before anything is written, then one pixel at a time by the truth table.
#include <random>

#include "platform/gdi/raster.h"
#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// Draws random blits into a 67 by 45 frame and checks the whole frame after each one. Run
// snapshots the frame, lets Reference predict the result on the snapshot, makes the same call
// through GDI, and has FirstDifference compare the two. The random draws come from one generator
// that the tests reseed before each Run, so a seed fixes the whole sequence. The last two tests go
// below the GDI calls: one pins the single-pixel truth table that the prediction rests on, the
// other compares whole rows at small overlaps.
constexpr int kFW = 67, kFH = 45;  // odd sizes, so that vector blocks meet ragged ends

struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// "" when equal, else where the first differing pixel lies and how many differ.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    // `first` starts past the end so that std::min settles on the lowest differing index. Indexes
    // become coordinates by the frame's width: 70 is pixel (3, 1).
    size_t first = got.size(), count = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) first = std::min(first, i), ++count;
    if (!count) return "";
    return "pixel (" + std::to_string(first % kFW) + ", " + std::to_string(first / kFW) + ") and " +
           std::to_string(count - 1) + " more differ";
}

// Edges are half-open: the right column and bottom row lie outside. A pixel in several rectangles
// still counts once, which matters for SRCINVERT, where a second pass would undo the first.
bool InClip(const std::vector<RECT>& clip, int x, int y) {
    for (const RECT& r : clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Applies one operation the plain way to `dst`, reading `src` (a copy taken beforehand).
// Destination pixel (x + i, y + j) takes source pixel (sx + pick(i, sw, w), sy + pick(j, sh, h)).
void Reference(Picture& dst, const std::vector<RECT>& clip, int x, int y, int w, int h, const Picture& src, int sx,
               int sy, int sw, int sh, uint8_t code, uint32_t pattern) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int dx = x + i, dy = y + j;
            // Division rounds down, so with sw = 3 and w = 7 the columns take source offsets 0, 0,
            // 0, 1, 1, 2, 2. With sw == w the offset is just i, which is how the same code serves
            // BitBlt.
            const int fx = sx + static_cast<int>(int64_t{i} * sw / w), fy = sy + static_cast<int>(int64_t{j} * sh / h);
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h || !InClip(clip, dx, dy)) continue;
            // A destination pixel whose source falls outside the picture keeps its old value; it
            // is not filled with black.
            if (fx < 0 || fy < 0 || fx >= src.w || fy >= src.h) continue;
            uint32_t& d = dst.px[static_cast<size_t>(dy * dst.w + dx)];
            d = gdi::raster::Reference(code, d, src.at(fx, fy), pattern);
        }
}

class BlitFuzz : public GdiTest {
protected:
    void SetUp() override { Attach(kFW, kFH); }

    uint32_t RandomPixel() { return static_cast<uint32_t>(rng_()) & 0xFFFFFF; }
    // Both ends are included, hence the "- 1" where an array index is drawn.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::vector<RECT> RandomClip() {
        std::vector<RECT> clip;
        const int n = Uniform(1, 4);
        for (int k = 0; k < n; ++k) {
            // The left edge may equal kFW, one past the last column, so some rectangles miss the
            // frame entirely and must let nothing through.
            const int l = Uniform(-5, kFW), t = Uniform(-5, kFH);
            clip.push_back(R(l, t, l + Uniform(1, kFW), t + Uniform(1, kFH)));
        }
        return clip;
    }

    void Run(bool stretch) {
        static const DWORD kRops[] = {SRCCOPY, SRCAND, SRCINVERT, SRCPAINT, MERGECOPY, 0x00330008 /* NOTSRCCOPY */,
                                      0x00BB0226 /* MERGEPAINT */, 0x00B8074A /* source chooses between brush and screen */};
        HDC memory = CreateCompatibleDC(0);
        const int mw = Uniform(1, 50), mh = Uniform(1, 40);
        HBITMAP bitmap = CreateCompatibleBitmap(memory, static_cast<int16_t>(mw), static_cast<int16_t>(mh));
        SelectObject(memory, bitmap);
        Picture mem{mw, mh, {}};
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                mem.px.push_back(RandomPixel());
                SetPixel(memory, static_cast<int16_t>(x), static_cast<int16_t>(y), ToRef(mem.px.back()));
            }
        // The frame is filled only here; each later round starts from what the round before left.
        for (uint32_t& p : pixels_) p = RandomPixel();

        for (int round = 0; round < 40; ++round) {
            const std::vector<RECT> clip = RandomClip();
            HDC dc = gdi_internal::CreateScreenDC(POINT{}, clip);
            const COLORREF brushColour = ToRef(RandomPixel());
            HBRUSH brush = CreateSolidBrush(brushColour);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            // Two rounds in three read from the screen itself, where source and destination can
            // overlap.
            const bool fromScreen = Uniform(0, 2) != 0;
            const DWORD rop = kRops[Uniform(0, static_cast<int>(std::size(kRops)) - 1)];
            const int w = Uniform(1, 70), h = Uniform(1, 50);
            const int x = Uniform(-10, kFW), y = Uniform(-10, kFH);
            const int sx = Uniform(-10, kFW), sy = Uniform(-10, kFH);
            const int sw = stretch ? Uniform(1, 80) : w, sh = stretch ? Uniform(1, 60) : h;

            Picture expected{kFW, kFH, pixels_};
            const Picture source = fromScreen ? Picture{kFW, kFH, pixels_} : mem;
            // Bits 16 to 23 of the operation are its truth table: 0x00B8074A gives 0xB8. The
            // second ToRef turns the brush colour back into a frame pixel.
            Reference(expected, clip, x, y, w, h, source, sx, sy, sw, sh, static_cast<uint8_t>(rop >> 16),
                      static_cast<uint32_t>(ToRef(brushColour)));
            HDC src = fromScreen ? dc : memory;
            if (stretch)
                StretchBlt(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                           static_cast<int16_t>(h), src, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                           static_cast<int16_t>(sw), static_cast<int16_t>(sh), rop);
            else
                BitBlt(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(h), src, static_cast<int16_t>(sx), static_cast<int16_t>(sy), rop);
            // A failed assertion leaves only Run; the calling test goes on with its next seed. To
            // replay a round, run its seed from the start, since earlier rounds use up random
            // numbers and change the frame.
            ASSERT_EQ(FirstDifference(pixels_, expected.px), "") << "seed " << seed_ << " round " << round << " rop " << std::hex << rop
                                            << std::dec << " " << w << "x" << h << " at " << x << "," << y << " from "
                                            << sx << "," << sy << " " << sw << "x" << sh << (fromScreen ? " screen" : " memory");
            // The brush must be out of the context before it is deleted.
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
            gdi_internal::DeleteScreenDC(dc);
        }
    }

    uint32_t seed_ = 0;
    std::mt19937 rng_;
};

TEST_F(BlitFuzz, BitBltMatchesTheReference) {
    for (seed_ = 1; seed_ <= 25; ++seed_) {
        rng_.seed(seed_);
        Run(false);
    }
}

TEST_F(BlitFuzz, StretchBltMatchesTheReference) {
    for (seed_ = 100; seed_ <= 125; ++seed_) {
        rng_.seed(seed_);
        Run(true);
    }
}

TEST(RasterReference, TruthTableOfTheNamedOperations) {
    // The upper two colour bytes together hold all eight combinations of pattern, source and
    // destination bits. These form the index 4p + 2s + d into the code: 0xC0 has bits 6 and 7 set,
    // so it needs p and s both 1.
    const uint32_t d = 0x00F0CC33, s = 0x00AA55FF, p = 0x000F0F0F;
    EXPECT_EQ(gdi::raster::Reference(0xCC, d, s, p), s);
    EXPECT_EQ(gdi::raster::Reference(0x88, d, s, p), d & s);
    EXPECT_EQ(gdi::raster::Reference(0xEE, d, s, p), d | s);
    EXPECT_EQ(gdi::raster::Reference(0x66, d, s, p), d ^ s);
    EXPECT_EQ(gdi::raster::Reference(0xC0, d, s, p), s & p);
    EXPECT_EQ(gdi::raster::Reference(0xF0, d, s, p), p);
    EXPECT_EQ(gdi::raster::Reference(0x55, d, s, p), ~d & 0xFFFFFF);
    EXPECT_EQ(gdi::raster::Reference(0x00, d, s, p), 0u);
    EXPECT_EQ(gdi::raster::Reference(0xFF, d, s, p), 0xFFFFFFu);
}

TEST(RasterRow, FastPathsMatchTheReferenceOnOverlappingRows) {
    std::mt19937 rng(7);
    for (DWORD rop : {SRCCOPY, SRCAND, SRCINVERT, SRCPAINT, MERGECOPY, PATCOPY, DSTINVERT, BLACKNESS, WHITENESS}) {
        const gdi::raster::Rop r = gdi::raster::Decode(rop);
        for (int n = 1; n < 40; ++n)
            for (int shift = -12; shift <= 12; ++shift) {
                std::vector<uint32_t> a(80), b;
                for (uint32_t& v : a) v = rng() & 0xFFFFFF;
                b = a;
                // With n up to 39 the source spans at most indexes 8 to 70 and the destination 20
                // to 58, both inside the 80 pixels.
                const int d = 20, s = 20 + shift;
                gdi::raster::Row(r, a.data() + d, r.source ? a.data() + s : nullptr, n, 0x123456);
                // The reference reads a copy of the source, so overlap cannot matter to it.
                std::vector<uint32_t> copy(b.begin() + s, b.begin() + s + n);
                gdi::raster::ReferenceRow(r.code, b.data() + d, r.source ? copy.data() : nullptr, n, 0x123456);
                // Whole buffers are compared, so a write before or after the n pixels fails too.
                ASSERT_EQ(a, b) << std::hex << rop << std::dec << " n " << n << " shift " << shift;
            }
    }
}

}  // namespace
}  // namespace gdi_test
