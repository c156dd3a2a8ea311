// What one drawing call on the screen really changed. Writes to the screen compare first and
// skip pixels that already hold their new value; the pieces that differ go to the damage record
// as a few rectangles, so the back end presents what changed and not the whole area drawn on.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/dc.h"

namespace win::gdi {

// Calls piece(a, b) for each stretch [a, b) of [0, n) where `now` differs from `want` (a row, or
// one value when `want` is null), stretches less than kJoin pixels apart joined into one.
constexpr int kJoin = 16;
template <class Piece>
void ForEachDifference(const uint32_t* now, const uint32_t* want, uint32_t value, int n, Piece piece);

// Gathers the changed pieces of one drawing call, row by row (rows running either way), into
// rectangles that hold little that did not change: a piece joins an open rectangle near it on its
// own or the next rows when that adds few such pixels. The rectangles go to the damage record
// when they can grow no more, at the latest when the gatherer goes; the record joins them further
// when there are too many to present one by one.
class Changes {
public:
    Changes() = default;
    ~Changes() { Flush(); }
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    void Add(int y, int x1, int x2);
    void Flush();

private:
    struct Open {
        int l, t, r, b;
        int64_t pixels;  // changed pixels inside
        int64_t grown;   // when it last took a piece
    };
    // Enough for the pieces of one row of a busy picture (a line of "text" slid sideways is two
    // pieces a word), so that each can grow down its own column.
    static constexpr int kOpen = 64;
    static constexpr int kJoinRows = 4;
    void Place(int y, int x1, int x2);
    void NewRow(int y);
    void Close(int i);
    void Insert(const Open& o);
    Open open_[kOpen];  // by left edge
    int count_ = 0;
    int row_ = -1;       // of the latest piece
    int lastX_ = 0;      // its left end
    int cursor_ = 0;     // open rectangles before it end too far left for this row's pieces
    int64_t pieces_ = 0;
    // Pieces of a row that touch (a copy made of runs, each compared apart) are placed as one.
    int pendingRow_ = -1, pending1_ = 0, pending2_ = 0;
};

// Scratch row for values computed before they are compared with the screen: as wide as any
// surface can be.
constexpr int kScratchPixels = 32768;
uint32_t* ScratchRow();

namespace changes_internal {

// The work of ForEachDifference, made once for a row to compare with and once for a value.
template <bool kRow, class Piece>
void Differences(const uint32_t* now, const uint32_t* want, uint32_t value, int n, Piece piece) {
    // A row is mostly all the same as before or all new: the C library's compare settles the first.
    if (kRow && std::memcmp(now, want, static_cast<size_t>(n) * sizeof *now) == 0) return;
    auto differs = [&](int i) { return now[i] != (kRow ? want[i] : value); };
    // A long row new at its ends and at three points between is taken as new throughout,
    // unread: the band's rows and the strip it leaves are, and the few pixels between that may
    // be the same cost less to present than to look for. Shorter pieces (squares) are looked at.
    if (n >= 256 && differs(0) && differs(n / 4) && differs(n / 2) && differs(n - n / 4) && differs(n - 1)) {
        piece(0, n);
        return;
    }
    int start = -1, end = -1;  // the open stretch; `end` is exact only once it is closed
    auto close = [&] {
        while (!differs(end - 1)) --end;
        piece(start, end);
        start = -1;
    };
    auto found = [&](int a, int b) {  // [a, b) holds a difference
        if (start >= 0 && a - end >= kJoin) {
            close();
        }
        if (start < 0) {
            while (!differs(a)) ++a;
            start = a;
        }
        end = b;
    };
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step: equal steps are skipped, and only the ends of a stretch are looked
    // at pixel by pixel.
    const __m128i fill = _mm_set1_epi32(static_cast<int>(value));
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto same = [&](int k) { return _mm_cmpeq_epi32(load(now + k), kRow ? load(want + k) : fill); };
    for (; i + 16 <= n; i += 16) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(i), same(i + 4)), _mm_and_si128(same(i + 8), same(i + 12)));
        if (_mm_movemask_epi8(all) != 0xFFFF) found(i, i + 16);
    }
#endif
    for (; i < n; ++i)
        if (differs(i)) found(i, i + 1);
    if (start >= 0) close();
}

}  // namespace changes_internal

template <class Piece>
void ForEachDifference(const uint32_t* now, const uint32_t* want, uint32_t value, int n, Piece piece) {
    if (want) {
        changes_internal::Differences<true>(now, want, value, n, piece);
    } else {
        changes_internal::Differences<false>(now, want, value, n, piece);
    }
}

}  // namespace win::gdi
