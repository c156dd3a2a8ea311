// The drawing layer's blits at three screen sizes, each beside a memcpy that moves as many bytes
// (reads plus writes) as the operation (bench/beside_memcpy.h).
//
// Bytes of each operation: 4 a pixel; a copy reads and writes, AND and XOR also read the
// destination, outlines only write.
//
// "ratio_rows" compares with plain memcpy calls over the same rows at the same places of
// buffers as large as the operation's surfaces: the same memory traffic without the drawing
// layer, so it shows the layer's own cost apart from where the pixels lie.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/beside_memcpy.h"
#include "platform/api.h"
#include "platform/backend/backend.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/pixel_memory.h"

namespace {

using namespace win;
using bench::OutlinePixels;
using bench::Size;
using bench::SizeOf;
using bench::Sizes;
using bench::SnapshotStride;

// A screen in memory showing a picture, a context on it, and a memory context holding a bitmap
// one pixel larger than the screen (the saver's snapshot).
class Bench {
public:
    explicit Bench(Size s)
        : size_(s),
          pixels_(static_cast<size_t>(s.w) * s.h),
          shadowScreen_(pixels_.size()),
          shadowSnapshot_(static_cast<size_t>(SnapshotStride(s.w)) * (s.h + 1)) {
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_.data()[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        std::fill_n(shadowScreen_.data(), shadowScreen_.size(), 3u);
        std::fill_n(shadowSnapshot_.data(), shadowSnapshot_.size(), 4u);
        screen_ = {s.w, s.h, s.w, pixels_.data()};
        gdi_internal::AttachScreen(&screen_);
        dc_ = gdi_internal::CreateScreenDC(POINT{}, {RECT{0, 0, static_cast<int16_t>(s.w), static_cast<int16_t>(s.h)}});
        memory_ = CreateCompatibleDC(dc_);
        snapshot_ = CreateCompatibleBitmap(dc_, static_cast<int16_t>(s.w + 1), static_cast<int16_t>(s.h + 1));
        HGDIOBJ old = SelectObject(memory_, snapshot_);
        BitBlt(memory_, 0, 0, static_cast<int16_t>(s.w + 1), static_cast<int16_t>(s.h + 1), dc_, 0, 0, SRCCOPY);
        SelectObject(memory_, old);
    }
    ~Bench() { gdi_internal::ResetAll(); }

    HDC dc() const { return dc_; }
    HDC memory() const { return memory_; }
    HBITMAP snapshot() const { return snapshot_; }
    int w() const { return size_.w; }
    int h() const { return size_.h; }
    uint32_t* ShadowRow(int y) { return shadowScreen_.data() + static_cast<size_t>(y) * size_.w; }
    uint32_t* ShadowSnapshotRow(int y) { return shadowSnapshot_.data() + static_cast<size_t>(y) * SnapshotStride(size_.w); }

    // Each operation is one tick's drawing: what it recorded is taken afterwards, as the window
    // manager takes it to present before the next tick.
    template <class Op, class Rows>
    void Run(benchmark::State& state, size_t bytes, Op op, Rows rows) {
        bench::RunBesideMemcpy(state, bytes, Presented(op), rows, true);
    }
    template <class Op>
    void Run(benchmark::State& state, size_t bytes, Op op) {
        bench::RunBesideMemcpy(state, bytes, Presented(op));
    }

private:
    template <class Op>
    auto Presented(Op op) {
        return [this, op]() mutable {
            op();
            gdi_internal::TakeDamage(damage_);
        };
    }

    Size size_;
    std::vector<RECT> damage_;
    // Surfaces are laid out as the platform lays out its own: 2 MiB aligned, huge pages offered.
    backend::PixelMemory pixels_;
    backend::Surface screen_;
    HDC dc_ = 0, memory_ = 0;
    HBITMAP snapshot_ = 0;
    backend::PixelMemory shadowScreen_, shadowSnapshot_;
};


// One band step's copy: 32 rows of the snapshot, one column wider than the screen, through a
// memory context made and freed within the step.
void BM_BandCopy(benchmark::State& state) {
    Bench b(SizeOf(state));
    int top = 0, step = 7, rowsTop = 0;
    const size_t row = static_cast<size_t>(b.w()) * 4;
    b.Run(state, row * 32 * 2, [&] {
        HDC memory = CreateCompatibleDC(b.dc());
        HGDIOBJ old = SelectObject(memory, b.snapshot());
        BitBlt(b.dc(), 0, static_cast<int16_t>(top), static_cast<int16_t>(b.w() + 1), 32, memory, 0,
               static_cast<int16_t>(top), SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        rowsTop = top;
        top += step;
        if (top + 32 >= b.h() || top <= 0) step = -step, top += 2 * step;
    }, [&] {
        for (int y = rowsTop; y < rowsTop + 32; ++y) std::memcpy(b.ShadowRow(y), b.ShadowSnapshotRow(y), row);
    });
}

// A slide step: the picture moves 4 rows down within the screen.
void BM_SlideDown(benchmark::State& state) {
    Bench b(SizeOf(state));
    b.Run(state, static_cast<size_t>(b.w()) * (b.h() - 4) * 4 * 2, [&] {
        BitBlt(b.dc(), 0, 4, static_cast<int16_t>(b.w()), static_cast<int16_t>(b.h() - 4), b.dc(), 0, 0, SRCCOPY);
    }, [&] {
        std::memmove(b.ShadowRow(4), b.ShadowRow(0), static_cast<size_t>(b.w()) * (b.h() - 4) * 4);
    });
}

// Scattered 128 x 128 squares within the screen, alternately ANDed and XORed.
void BM_ScatterSquares(benchmark::State& state) {
    Bench b(SizeOf(state));
    uint32_t next = 1;
    auto rnd = [&](int m) {
        next = next * 1103515245u + 12345u;
        return static_cast<int>((next / 65536) % 32768) % m;
    };
    bool xorNext = false;
    int sx = 0, sy = 0, dx = 0, dy = 0;
    b.Run(state, size_t{128} * 128 * 4 * 3, [&] {
        sx = rnd(b.w() - 127), sy = rnd(b.h() - 127), dx = rnd(b.w() - 127), dy = rnd(b.h() - 127);
        BitBlt(b.dc(), static_cast<int16_t>(dx), static_cast<int16_t>(dy), 128, 128, b.dc(), static_cast<int16_t>(sx),
               static_cast<int16_t>(sy), xorNext ? SRCINVERT : SRCAND);
        xorNext = !xorNext;
    }, [&] {
        for (int j = 0; j < 128; ++j) std::memcpy(b.ShadowRow(dy + j) + dx, b.ShadowRow(sy + j) + sx, 128 * 4);
    });
}

// The zoom's shrink: the whole screen into the area 32 pixels further in on each side.
void BM_StretchShrink(benchmark::State& state) {
    Bench b(SizeOf(state));
    const int dw = b.w() - 64, dh = b.h() - 64;
    b.Run(state, static_cast<size_t>(dw) * dh * 4 * 2, [&] {
        StretchBlt(b.dc(), 32, 32, static_cast<int16_t>(dw), static_cast<int16_t>(dh), b.dc(), 0, 0,
                   static_cast<int16_t>(b.w()), static_cast<int16_t>(b.h()), SRCCOPY);
    }, [&] {
        for (int y = 0; y < dh; ++y) std::memcpy(b.ShadowRow(y + 32) + 32, b.ShadowSnapshotRow(y), static_cast<size_t>(dw) * 4);
    });
}

// 32 nested 1-pixel outlines with a hollow brush, as the zoom draws its border.
void BM_NestedRectangles(benchmark::State& state) {
    Bench b(SizeOf(state));
    size_t pixels = 0;
    for (int i = 0; i < 32; ++i) pixels += static_cast<size_t>(OutlinePixels(b.w() - 2 * i, b.h() - 2 * i));
    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    b.Run(state, pixels * 4, [&] {
        HGDIOBJ old = SelectObject(b.dc(), hollow);
        for (int i = 0; i < 32; ++i)
            Rectangle(b.dc(), static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(b.w() - i),
                      static_cast<int16_t>(b.h() - i));
        SelectObject(b.dc(), old);
    });
}

// One outline a tick, one pixel further in each time, as the single rings draw; beside it the
// same stores by a plain loop on a screen-sized buffer.
void BM_RingOutline(benchmark::State& state) {
    Bench b(SizeOf(state));
    const int rings = std::min(b.w(), b.h()) / 2 - 1;
    size_t pixels = 0;
    for (int i = 0; i < rings; ++i) pixels += static_cast<size_t>(OutlinePixels(b.w() - 2 * i, b.h() - 2 * i));
    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    int n = 0, rowsN = 0;
    // The average outline's bytes; the reference copies that many every iteration.
    b.Run(state, pixels * 4 / static_cast<size_t>(rings), [&] {
        HGDIOBJ old = SelectObject(b.dc(), hollow);
        Rectangle(b.dc(), static_cast<int16_t>(n), static_cast<int16_t>(n), static_cast<int16_t>(b.w() - n),
                  static_cast<int16_t>(b.h() - n));
        SelectObject(b.dc(), old);
        rowsN = n;
        n = (n + 1) % rings;
    }, [&] {
        const int l = rowsN, r = b.w() - 1 - rowsN, t = rowsN, bottom = b.h() - 1 - rowsN;
        std::fill(b.ShadowRow(t) + l, b.ShadowRow(t) + r + 1, 0u);
        std::fill(b.ShadowRow(bottom) + l, b.ShadowRow(bottom) + r + 1, 0u);
        for (int y = t + 1; y < bottom; ++y) b.ShadowRow(y)[l] = b.ShadowRow(y)[r] = 0;
    });
}


BENCHMARK(BM_BandCopy)->Apply(Sizes);
BENCHMARK(BM_SlideDown)->Apply(Sizes);
BENCHMARK(BM_ScatterSquares)->Apply(Sizes);
BENCHMARK(BM_StretchShrink)->Apply(Sizes);
BENCHMARK(BM_NestedRectangles)->Apply(Sizes);
BENCHMARK(BM_RingOutline)->Apply(Sizes);

}  // namespace
