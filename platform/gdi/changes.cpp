#include "platform/gdi/changes.h"

#include <algorithm>

#include "platform/gdi/internal.h"

namespace win::gdi {

namespace {

int64_t Area(int l, int t, int r, int b) { return int64_t{r - l} * (b - t); }

}  // namespace

uint32_t* ScratchRow() {
    alignas(64) static uint32_t row[kScratchPixels];
    return row;
}

void Changes::Add(int y, int x1, int x2) {
    if (x1 >= x2) return;
    if (y != row_) {
        // Rows come in order, up or down: a rectangle the rows have left behind by more than a
        // few unchanged ones grows no more.
        row_ = y;
        for (int i = 0; i < count_;) {
            if (y >= open_[i].b + kJoinRows || y < open_[i].t - kJoinRows) {
                Close(i);
            } else {
                ++i;
            }
        }
    }
    const int64_t n = x2 - x1;
    for (int i = 0; i < count_; ++i) {
        Open& o = open_[i];
        if (x2 + kJoin < o.l || x1 > o.r + kJoin) continue;  // too far to the side to join
        const int l = std::min(o.l, x1), r = std::max(o.r, x2), t = std::min(o.t, y), b = std::max(o.b, y + 1);
        const int64_t pixels = o.pixels + n;
        // A quarter more than changed, or a few rows' worth of a narrow piece.
        if (Area(l, t, r, b) <= pixels + pixels / 4 + 64) {
            o = {l, t, r, b, pixels};
            return;
        }
    }
    if (count_ == kOpen) Close(0);
    open_[count_++] = {x1, y, x2, y + 1, n};
}

void Changes::Close(int i) {
    const Open& o = open_[i];
    gdi_internal::AddDamage(ToRECT({o.l, o.t, o.r, o.b}));
    std::copy(open_ + i + 1, open_ + count_, open_ + i);
    --count_;
}

void Changes::Flush() {
    while (count_ > 0) Close(count_ - 1);
}

}  // namespace win::gdi
