// Seeded random Rectangle and FrameRect calls compared with a plain reference, under a clip of
// one rectangle (the outline's own fast path) and under clips of several rectangles.
#include <random>

#include "tests/gdi/fixture.h"

namespace gdi_test {
namespace {

// Draws random outlines on a 53 x 41 screen and compares the whole screen with a picture worked
// out pixel by pixel. A round fills the screen with noise, picks a clip, colours and a rectangle,
// builds the expected picture, then draws and compares. All random values come from one generator
// that the tests reseed before Run, so the seed and round in a failure message lead back to the
// case on the same build.
constexpr int kOW = 53, kOH = 41;

struct Clip {
    std::vector<RECT> rects;
    // Half-open like the drawing calls: right and bottom are outside. A pixel in two overlapping
    // rectangles is simply held.
    bool Holds(int x, int y) const {
        for (const RECT& r : rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    }
};

class OutlineFuzz : public GdiTest {
protected:
    void SetUp() override { Attach(kOW, kOH); }

    // Both ends are included, so Uniform(2, 4) can give 2, 3 or 4.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    uint32_t RandomPixel() { return static_cast<uint32_t>(rng_()) & 0xFFFFFF; }

    // Sizes are at least 1, so no rectangle is empty, but one may start at column 53, past the
    // last column 52, and then hold no screen pixel.
    Clip RandomClip(bool single) {
        Clip c;
        const int n = single ? 1 : Uniform(2, 4);
        for (int k = 0; k < n; ++k) {
            const int l = Uniform(-5, kOW), t = Uniform(-5, kOH);
            c.rects.push_back(R(l, t, l + Uniform(1, kOW), t + Uniform(1, kOH)));
        }
        return c;
    }

    // Sizes 1 to 3 come often: they are where the edges meet or vanish.
    int Extent(int most) { return Uniform(0, 2) == 0 ? Uniform(1, 3) : Uniform(1, most); }

    // The order of the random draws is part of a seed's meaning: a draw added or moved changes the
    // cases that follow it.
    void Run(bool single) {
        for (int round = 0; round < 60; ++round) {
            // Noise rather than one colour, so that a write to a wrong pixel shows up almost
            // surely.
            for (uint32_t& p : pixels_) p = RandomPixel();
            const Clip clip = RandomClip(single);
            HDC dc = gdi_internal::CreateScreenDC(POINT{}, clip.rects);
            const uint32_t pen = RandomPixel(), fill = RandomPixel();
            const bool frameRect = Uniform(0, 3) == 0, hollow = Uniform(0, 1) == 0;
            // The rectangle may start off screen on either side and, at up to 63 wide, span all 53
            // columns.
            const int l = Uniform(-8, kOW + 2), t = Uniform(-8, kOH + 2);
            const int r = l + Extent(kOW + 10), b = t + Extent(kOH + 10);

            std::vector<uint32_t> expected = pixels_;
            // Only the loop is cut to the screen. The edge test keeps the uncut corners, so with l
            // = -3 column 0 is interior and gets no outline.
            for (int y = std::max(t, 0); y < std::min(b, kOH); ++y)
                for (int x = std::max(l, 0); x < std::min(r, kOW); ++x) {
                    if (!clip.Holds(x, y)) continue;
                    const bool edge = x == l || x == r - 1 || y == t || y == b - 1;
                    uint32_t& px = expected[static_cast<size_t>(y * kOW + x)];
                    if (edge) px = pen;
                    else if (!frameRect && !hollow) px = fill;
                }

            HPEN hpen = CreatePen(PS_SOLID, 1, ToRef(pen));
            // FrameRect draws its frame with the brush, so there the brush carries the colour the
            // reference uses for edges.
            HBRUSH hbrush = CreateSolidBrush(ToRef(frameRect ? pen : fill));
            const RECT rect = R(l, t, r, b);
            if (frameRect) {
                FrameRect(dc, &rect, hbrush);
            } else {
                HGDIOBJ oldPen = SelectObject(dc, hpen);
                HGDIOBJ oldBrush = SelectObject(dc, hollow ? GetStockObject(NULL_BRUSH) : hbrush);
                Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
                // The old objects go back first, because a pen or brush must not be deleted while
                // selected.
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            }
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < expected.size(); ++i)
                if (pixels_[i] != expected[i] && differ++ == 0) first = i;
            // A failure returns from Run only; the calling test goes on with its next seed.
            ASSERT_EQ(differ, 0u) << "seed " << seed_ << " round " << round << (frameRect ? " FrameRect " : " Rectangle ")
                                  << l << "," << t << "," << r << "," << b << " first at (" << first % kOW << ", "
                                  << first / kOW << ")";
            DeleteObject(hpen);
            DeleteObject(hbrush);
            gdi_internal::DeleteScreenDC(dc);
        }
    }

    uint32_t seed_ = 0;
    std::mt19937 rng_;
};

TEST_F(OutlineFuzz, UnderOneClipRectangleMatchesTheReference) {
    for (seed_ = 1; seed_ <= 20; ++seed_) {
        rng_.seed(seed_);
        Run(true);
    }
}

TEST_F(OutlineFuzz, UnderSeveralClipRectanglesMatchesTheReference) {
    for (seed_ = 200; seed_ <= 220; ++seed_) {
        rng_.seed(seed_);
        Run(false);
    }
}

}  // namespace
}  // namespace gdi_test
