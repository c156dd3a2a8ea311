#include "platform/gdi/changes.h"

#include <algorithm>

#include "platform/gdi/internal.h"

namespace win::gdi {

namespace {

int64_t Area(int l, int t, int r, int b) { return int64_t{r - l} * (b - t); }

// A piece joins a rectangle while it holds at most a sixteenth more than changed (plus a few
// pixels, so that narrow pieces a pixel apart still stack). Tighter than what is presented in
// the end: the record joins the rectangles that are cheapest to join, across calls and with the
// whole tick in view, only when there are too many.
bool Tight(int64_t area, int64_t pixels) { return area <= pixels + pixels / 16 + 16; }

}  // namespace

uint32_t* ScratchRow() {
    alignas(64) static uint32_t row[kScratchPixels];
    return row;
}

void Changes::NewRow(int y) {
    // Rows come in order, up or down: a rectangle the rows have left behind by more than a few
    // unchanged ones grows no more.
    row_ = y;
    cursor_ = 0;
    for (int i = 0; i < count_;) {
        if (y >= open_[i].b + kJoinRows || y < open_[i].t - kJoinRows) {
            Close(i);
        } else {
            ++i;
        }
    }
}

void Changes::Add(int y, int x1, int x2) {
    if (x1 >= x2) return;
    if (y == pendingRow_ && x1 <= pending2_ && x2 >= pending1_) {
        pending1_ = std::min(pending1_, x1);
        pending2_ = std::max(pending2_, x2);
        return;
    }
    if (pendingRow_ >= 0) Place(pendingRow_, pending1_, pending2_);
    pendingRow_ = y, pending1_ = x1, pending2_ = x2;
}

void Changes::Place(int y, int x1, int x2) {
    if (y != row_) {
        NewRow(y);
    } else if (x1 < lastX_) {
        cursor_ = 0;  // pieces of a row mostly come left to right; if not, look from the start
    }
    lastX_ = x1;
    ++pieces_;
    // Rectangles ending too far left for this piece are too far for the row's later pieces too.
    while (cursor_ < count_ && open_[cursor_].r + kJoin < x1) ++cursor_;
    const int64_t n = x2 - x1;
    for (int i = cursor_; i < count_ && open_[i].l <= x2 + kJoin; ++i) {
        Open& o = open_[i];
        if (x1 > o.r + kJoin) continue;  // too far to the side to join
        const int l = std::min(o.l, x1), r = std::max(o.r, x2), t = std::min(o.t, y), b = std::max(o.b, y + 1);
        if (!Tight(Area(l, t, r, b), o.pixels + n)) continue;
        o = {l, t, r, b, o.pixels + n, pieces_};
        // Its left edge may have moved before its neighbours'.
        for (int k = i; k > 0 && open_[k - 1].l > open_[k].l; --k) std::swap(open_[k - 1], open_[k]);
        cursor_ = std::min(cursor_, i);
        return;
    }
    if (count_ == kOpen) {
        // Full: the one that has grown least lately goes.
        int oldest = 0;
        for (int i = 1; i < count_; ++i)
            if (open_[i].grown < open_[oldest].grown) oldest = i;
        Close(oldest);
    }
    Insert({x1, y, x2, y + 1, n, pieces_});
}

void Changes::Insert(const Open& o) {
    int i = count_;
    while (i > 0 && open_[i - 1].l > o.l) {
        open_[i] = open_[i - 1];
        --i;
    }
    open_[i] = o;
    ++count_;
    if (i < cursor_) cursor_ = i;
}

void Changes::Close(int i) {
    const Open& o = open_[i];
    gdi_internal::AddDamage(ToRECT({o.l, o.t, o.r, o.b}));
    std::copy(open_ + i + 1, open_ + count_, open_ + i);
    --count_;
    if (i < cursor_) --cursor_;
}

void Changes::Flush() {
    if (pendingRow_ >= 0) Place(pendingRow_, pending1_, pending2_);
    pendingRow_ = -1;
    while (count_ > 0) Close(count_ - 1);
}

}  // namespace win::gdi
