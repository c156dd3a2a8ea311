// The same operations through pixman, the pixel library X servers and cairo use, on buffers laid
// out as the drawing layer lays out its screen and snapshot, beside the same memcpy reference as
// blit_bench.cpp: the BM_Pixman* figures read against the layer's BM_* figures of the same name.
// Only what pixman offers is here: it has no bitwise raster operations (AND, XOR) and its blit
// does not move a picture within itself, so the squares and the slide have no counterpart.
#if defined(KORVANE_HAVE_PIXMAN)

#include <pixman.h>

#include <algorithm>
#include <cstdint>

#include "bench/beside_memcpy.h"
#include "platform/gdi/pixel_memory.h"

namespace {

using bench::OutlinePixels;
using bench::Size;
using bench::SizeOf;
using bench::Sizes;

// A screen and a snapshot one pixel larger, each showing a picture, in pixman images.
class PixmanBench {
public:
    explicit PixmanBench(Size s)
        : size_(s),
          snapshotStride_(bench::SnapshotStride(s.w)),
          screen_(static_cast<size_t>(s.w) * s.h),
          snapshot_(static_cast<size_t>(snapshotStride_) * (s.h + 1)) {
        for (size_t i = 0; i < screen_.size(); ++i) screen_.data()[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        for (size_t i = 0; i < snapshot_.size(); ++i) snapshot_.data()[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFF;
        screenImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.w, s.h, screen_.data(), s.w * 4);
        snapshotImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.w + 1, s.h + 1, snapshot_.data(), snapshotStride_ * 4);
    }
    ~PixmanBench() {
        pixman_image_unref(screenImage_);
        pixman_image_unref(snapshotImage_);
    }
    PixmanBench(const PixmanBench&) = delete;
    PixmanBench& operator=(const PixmanBench&) = delete;

    int w() const { return size_.w; }
    int h() const { return size_.h; }

    void CopyRows(int top, int rows) {
        pixman_blt(snapshot_.data(), screen_.data(), snapshotStride_, size_.w, 32, 32, 0, top, 0, top, size_.w, rows);
    }
    void FillScreen(int x, int y, int width, int height) {
        pixman_fill(screen_.data(), size_.w, 32, x, y, width, height, 0);
    }
    // The outline as four filled rectangles, the way a pixman user draws a 1-pixel frame.
    void Outline(int l, int t, int r, int b) {
        FillScreen(l, t, r - l, 1);
        FillScreen(l, b - 1, r - l, 1);
        FillScreen(l, t + 1, 1, b - t - 2);
        FillScreen(r - 1, t + 1, 1, b - t - 2);
    }
    // The snapshot shrunk into the screen's area `inset` pixels in from each side, nearest pixel.
    void Shrink(int inset) {
        const int dw = size_.w - 2 * inset, dh = size_.h - 2 * inset;
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_int_to_fixed(size_.w) / dw, pixman_int_to_fixed(size_.h) / dh);
        pixman_image_set_transform(snapshotImage_, &t);
        pixman_image_set_filter(snapshotImage_, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, snapshotImage_, nullptr, screenImage_, 0, 0, 0, 0, inset, inset, dw, dh);
    }

private:
    Size size_;
    int snapshotStride_;
    win::backend::PixelMemory screen_, snapshot_;
    pixman_image_t* screenImage_ = nullptr;
    pixman_image_t* snapshotImage_ = nullptr;
};

void BM_PixmanBandCopy(benchmark::State& state) {
    PixmanBench b(SizeOf(state));
    int top = 0, step = 7;
    bench::RunBesideMemcpy(state, static_cast<size_t>(b.w()) * 4 * 32 * 2, [&] {
        b.CopyRows(top, 32);
        top += step;
        if (top + 32 >= b.h() || top <= 0) step = -step, top += 2 * step;
    });
}

void BM_PixmanStretchShrink(benchmark::State& state) {
    PixmanBench b(SizeOf(state));
    bench::RunBesideMemcpy(state, static_cast<size_t>(b.w() - 64) * (b.h() - 64) * 4 * 2, [&] { b.Shrink(32); });
}

void BM_PixmanNestedRectangles(benchmark::State& state) {
    PixmanBench b(SizeOf(state));
    size_t pixels = 0;
    for (int i = 0; i < 32; ++i) pixels += static_cast<size_t>(OutlinePixels(b.w() - 2 * i, b.h() - 2 * i));
    bench::RunBesideMemcpy(state, pixels * 4, [&] {
        for (int i = 0; i < 32; ++i) b.Outline(i, i, b.w() - i, b.h() - i);
    });
}

void BM_PixmanRingOutline(benchmark::State& state) {
    PixmanBench b(SizeOf(state));
    const int rings = std::min(b.w(), b.h()) / 2 - 1;
    size_t pixels = 0;
    for (int i = 0; i < rings; ++i) pixels += static_cast<size_t>(OutlinePixels(b.w() - 2 * i, b.h() - 2 * i));
    int n = 0;
    bench::RunBesideMemcpy(state, pixels * 4 / static_cast<size_t>(rings), [&] {
        b.Outline(n, n, b.w() - n, b.h() - n);
        n = (n + 1) % rings;
    });
}

}  // namespace

BENCHMARK(BM_PixmanBandCopy)->Apply(Sizes);
BENCHMARK(BM_PixmanStretchShrink)->Apply(Sizes);
BENCHMARK(BM_PixmanNestedRectangles)->Apply(Sizes);
BENCHMARK(BM_PixmanRingOutline)->Apply(Sizes);

#endif
