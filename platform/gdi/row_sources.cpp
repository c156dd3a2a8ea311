#include "platform/gdi/row_sources.h"

#include <algorithm>
#include <vector>

#include "platform/state.h"

namespace win::gdi::row_sources {

namespace {

struct Known {
    uintptr_t origin = 0;  // 0: nothing known
    uint64_t bitmaps = 0;  // the bitmaps' version when copied
    int x1 = 0, x2 = 0;
};

// What each row of the attached screen was last copied from: a record of the run.
struct Rows {
    std::vector<Known> known;
    uint64_t bitmaps = 1;
};
Rows& R() { return platform_state::Get<Rows>(); }

}  // namespace

void Reset(int rows) {
    R().known.assign(static_cast<size_t>(std::max(rows, 0)), Known{});
    ++R().bitmaps;
}

void Drop(int top, int bottom) {
    top = std::max(top, 0);
    std::vector<Known>& known = R().known;
    bottom = std::min<int>(bottom, static_cast<int>(known.size()));
    for (int y = top; y < bottom; ++y) known[static_cast<size_t>(y)].origin = 0;
}

void BitmapsChanged() { ++R().bitmaps; }

// For a row at address 1000 and dx = 10 the origin is 960: screen pixel 10 then maps to 960 + 40 =
// 1000, source pixel 0.
uintptr_t Origin(const backend::Surface& source, int sy, int dx) {
    // Unsigned arithmetic: the shifted address may lie outside the row, and is only compared.
    return reinterpret_cast<uintptr_t>(source.row(sy)) - static_cast<uintptr_t>(static_cast<intptr_t>(dx)) * sizeof(uint32_t);
}

bool Holds(int y, int x1, int x2, uintptr_t origin) {
    const Rows& r = R();
    if (y < 0 || static_cast<size_t>(y) >= r.known.size()) return false;
    const Known& k = r.known[static_cast<size_t>(y)];
    return k.origin == origin && k.bitmaps == r.bitmaps && k.x1 <= x1 && x2 <= k.x2;
}

void Set(int y, int x1, int x2, uintptr_t origin) {
    Rows& r = R();
    if (y < 0 || static_cast<size_t>(y) >= r.known.size()) return;
    r.known[static_cast<size_t>(y)] = Known{origin, r.bitmaps, x1, x2};
}

}  // namespace win::gdi::row_sources
