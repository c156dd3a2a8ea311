// An icon picture (32 rows of 32 colour digits, as a module icon holds) as 32-bit ARGB pixels, the
// form desktops take window icons in: opaque pixels in the 16 standard colours, transparent ones
// with alpha 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win::backend {

constexpr int kIconSide = 32;

// kIconSide * kIconSide pixels, rows top to bottom, 0xAARRGGBB.
std::vector<uint32_t> IconArgb(const char* const* rows);

}  // namespace win::backend
