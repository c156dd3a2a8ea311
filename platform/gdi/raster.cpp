#include "platform/gdi/raster.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win::gdi::raster {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// Four pixels at a time; the loops below use the target's native vector width through the
// compiler's vector extension, independent of the optimiser's auto-vectorisation choices.
typedef uint32_t V4 __attribute__((vector_size(16)));

inline V4 Load(const uint32_t* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint32_t* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// Applies f to every pixel. Each block loads before it stores, and blocks run towards the end
// for a source at or after the destination and towards the start otherwise, so an overlapping
// source is always read before it is overwritten.
template <class F>
void Apply(uint32_t* d, const uint32_t* s, int n, F f) {
    constexpr int kBlock = 8;
    if (!s || s >= d || s + n <= d) {
        int i = 0;
        for (; i + kBlock <= n; i += kBlock) {
            const V4 s0 = s ? Load(s + i) : V4{}, s1 = s ? Load(s + i + 4) : V4{};
            const V4 d0 = Load(d + i), d1 = Load(d + i + 4);
            Store(d + i, f(d0, s0));
            Store(d + i + 4, f(d1, s1));
        }
        for (; i < n; ++i) d[i] = f(V4{d[i]}, V4{s ? s[i] : 0})[0];
    } else {
        int i = n;
        for (; i - kBlock >= 0; i -= kBlock) {
            const V4 s0 = Load(s + i - 8), s1 = Load(s + i - 4);
            const V4 d0 = Load(d + i - 8), d1 = Load(d + i - 4);
            Store(d + i - 8, f(d0, s0));
            Store(d + i - 4, f(d1, s1));
        }
        for (--i; i >= 0; --i) d[i] = f(V4{d[i]}, V4{s[i]})[0];
    }
}

}  // namespace

Rop Decode(DWORD rop) {
    Rop r;
    r.code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    // A code reads S when its result differs between S = 0 and S = 1 somewhere, likewise P.
    const uint8_t c = r.code;
    r.source = ((c >> 2) & 0x33) != (c & 0x33);
    r.pattern = ((c >> 4) & 0x0F) != (c & 0x0F);
    switch (c) {
        case 0xCC: r.op = Op::Copy; break;
        case 0x88: r.op = Op::And; break;
        case 0xEE: r.op = Op::Or; break;
        case 0x66: r.op = Op::Xor; break;
        case 0xC0: r.op = Op::Merge; break;
        case 0xF0: r.op = Op::Pattern; break;
        case 0x00: r.op = Op::Black; break;
        case 0xFF: r.op = Op::White; break;
        case 0x55: r.op = Op::Invert; break;
        default: r.op = Op::Generic; break;
    }
    return r;
}

uint32_t Reference(uint8_t code, uint32_t d, uint32_t s, uint32_t p) {
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        const uint32_t pm = (i & 4) ? p : ~p, sm = (i & 2) ? s : ~s, dm = (i & 1) ? d : ~d;
        result |= pm & sm & dm;
    }
    return result & kColourBits;
}

void ReferenceRow(uint8_t code, uint32_t* dst, const uint32_t* src, int n, uint32_t pattern) {
    const bool backward = src && src < dst && src + n > dst;
    for (int k = 0; k < n; ++k) {
        const int i = backward ? n - 1 - k : k;
        dst[i] = Reference(code, dst[i], src ? src[i] : 0, pattern);
    }
}

void Fill(uint32_t* dst, int n, uint32_t value) {
    if (n <= 0) return;
    // Black, the common case, is one byte repeated: the C library's fill is the fastest there is.
    if ((value & 0xFF) * 0x01010101u == value) {
        std::memset(dst, static_cast<int>(value & 0xFF), static_cast<size_t>(n) * sizeof *dst);
        return;
    }
    const V4 v = {value, value, value, value};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        Store(dst + i, v);
        Store(dst + i + 4, v);
        Store(dst + i + 8, v);
        Store(dst + i + 12, v);
    }
    for (; i + 4 <= n; i += 4) Store(dst + i, v);
    for (; i < n; ++i) dst[i] = value;
}

void FillStreamed(uint32_t* dst, int n, uint32_t value) {
    int i = 0;
#if defined(__SSE2__)
    // Shorter rows gain nothing: the fence at the end costs more than the lines saved.
    constexpr int kStreamed = 1024;
    if (n >= kStreamed) {
        for (; reinterpret_cast<uintptr_t>(dst + i) & 15; ++i) dst[i] = value;
        const __m128i w = _mm_set1_epi32(static_cast<int>(value));
        for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), w);
        _mm_sfence();
    }
#endif
    Fill(dst + i, n - i, value);
}

void Row(const Rop& rop, uint32_t* d, const uint32_t* s, int n, uint32_t p) {
    if (n <= 0) return;
    const V4 pat = {p, p, p, p};
    const V4 colour = {kColourBits, kColourBits, kColourBits, kColourBits};
    switch (rop.op) {
        case Op::Copy: std::memmove(d, s, static_cast<size_t>(n) * sizeof *d); break;
        case Op::And: Apply(d, s, n, [](V4 dv, V4 sv) { return dv & sv; }); break;
        case Op::Or: Apply(d, s, n, [](V4 dv, V4 sv) { return dv | sv; }); break;
        case Op::Xor: Apply(d, s, n, [](V4 dv, V4 sv) { return dv ^ sv; }); break;
        case Op::Merge: Apply(d, s, n, [pat](V4, V4 sv) { return sv & pat; }); break;
        case Op::Pattern: Fill(d, n, p); break;
        case Op::Black: Fill(d, n, 0); break;
        case Op::White: Fill(d, n, kColourBits); break;
        case Op::Invert: Apply(d, nullptr, n, [colour](V4 dv, V4) { return dv ^ colour; }); break;
        case Op::Generic: ReferenceRow(rop.code, d, rop.source ? s : nullptr, n, p); break;
    }
}

}  // namespace win::gdi::raster
