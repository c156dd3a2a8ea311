// What a screen row is known to hold without looking: the bitmap row a copy last put there. A
// copy of the same bitmap row to the same place, with neither changed since, then reads and
// writes nothing: the band puts 32 rows of its snapshot on the screen each tick, most of them
// where they already are, and comparing them costs more than the rest of the tick.
//
// A record is dropped when its screen row is drawn on (every change of the screen is recorded as
// damage, and damage drops the records of its rows) and all records go stale when any bitmap is
// drawn on, made or freed.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"

namespace win::gdi::row_sources {

// A fresh record for a screen of that many rows (none known).
void Reset(int rows);
// Rows [top, bottom) of the screen have changed.
void Drop(int top, int bottom);
// Some bitmap's pixels have changed, or a bitmap was made or freed.
void BitmapsChanged();

// Where screen pixel x of a row would come from when the row is copied from `source` row `sy`
// shifted by dx: screen pixel x holds source pixel x - dx of that row.
uintptr_t Origin(const backend::Surface& source, int sy, int dx);
// True when screen row y holds the pixels from `origin` over [x1, x2) already.
bool Holds(int y, int x1, int x2, uintptr_t origin);
// Screen row y now holds the pixels from `origin` over [x1, x2) (and is known nowhere else).
void Set(int y, int x1, int x2, uintptr_t origin);

}  // namespace win::gdi::row_sources
