// Raster operations on rows of pixels. Each ternary operation code (bits 16-23 of the DWORD the
// callers pass) has a plain per-pixel reference; the operations the callers use have fast paths
// that the randomised tests compare against it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace win::gdi::raster {

enum class Op : uint8_t { Copy, And, Or, Xor, Merge, Pattern, Black, White, Invert, Generic };

struct Rop {
    Op op = Op::Generic;
    uint8_t code = 0;     // the ternary operation: bit (P<<2 | S<<1 | D) gives the result
    bool source = false;  // reads the source
    bool pattern = false; // reads the brush
};

Rop Decode(DWORD rop);

// One pixel by the truth table, on all 24 colour bits.
uint32_t Reference(uint8_t code, uint32_t d, uint32_t s, uint32_t p);

// dst[i] = op(dst[i], src[i], pattern) for i in [0, n). `src` may overlap `dst` anywhere (or be
// null when the operation reads no source); the result is as if the source row were read first.
void Row(const Rop& rop, uint32_t* dst, const uint32_t* src, int n, uint32_t pattern);

// The same, one pixel at a time through Reference; for tests and for rarely used operations.
void ReferenceRow(uint8_t code, uint32_t* dst, const uint32_t* src, int n, uint32_t pattern);

// Fills n pixels with one value through the cache: for pixels that are in it or soon read again.
void Fill(uint32_t* dst, int n, uint32_t value);

// The same for rows of large areas, mostly not in the cache: long rows are written past it, so
// no line is read in only to be overwritten.
void FillStreamed(uint32_t* dst, int n, uint32_t value);

}  // namespace win::gdi::raster
