/*
 * Remembers, per screen row, the source address and pixel range of the last recorded copy. Set
 * stamps a record with the current bitmap version, and Holds accepts it only while that version
 * stands; Drop clears single rows instead.
 */
#include "platform/gdi/row_sources.h"

#include <algorithm>
#include <vector>

namespace win::gdi::row_sources {

namespace {

struct Known {
    uintptr_t origin = 0;  // 0: nothing known
    uint64_t bitmaps = 0;  // the bitmaps' version when copied
    int x1 = 0, x2 = 0;
};

std::vector<Known> g_rows;
uint64_t g_bitmaps = 1;

}  // namespace

void Reset(int rows) {
    g_rows.assign(static_cast<size_t>(std::max(rows, 0)), Known{});
    ++g_bitmaps;
}

void Drop(int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min<int>(bottom, static_cast<int>(g_rows.size()));
    for (int y = top; y < bottom; ++y) g_rows[static_cast<size_t>(y)].origin = 0;
}

// One increment makes every record stale without walking the rows.
void BitmapsChanged() { ++g_bitmaps; }

// For a row at address 1000 and dx = 10 the origin is 960: screen pixel 10 then maps to 960 + 40 =
// 1000, source pixel 0.
uintptr_t Origin(const backend::Surface& source, int sy, int dx) {
    // Unsigned arithmetic: the shifted address may lie outside the row, and is only compared.
    return reinterpret_cast<uintptr_t>(source.row(sy)) - static_cast<uintptr_t>(static_cast<intptr_t>(dx)) * sizeof(uint32_t);
}

bool Holds(int y, int x1, int x2, uintptr_t origin) {
    if (y < 0 || static_cast<size_t>(y) >= g_rows.size()) return false;
    const Known& k = g_rows[static_cast<size_t>(y)];
    // A record of [10,50) also answers for any part of it, such as [20,30).
    return k.origin == origin && k.bitmaps == g_bitmaps && k.x1 <= x1 && x2 <= k.x2;
}

void Set(int y, int x1, int x2, uintptr_t origin) {
    if (y < 0 || static_cast<size_t>(y) >= g_rows.size()) return;
    g_rows[static_cast<size_t>(y)] = Known{origin, g_bitmaps, x1, x2};
}

}  // namespace win::gdi::row_sources
