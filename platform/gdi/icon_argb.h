// A module icon (port::IconTemplate) as 32-bit ARGB pixels, the form desktops take window icons
// in: opaque pixels in the 16 standard colours, transparent ones with alpha 0.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/port.h"

namespace win::backend {

constexpr int kIconSide = 32;

// kIconSide * kIconSide pixels, rows top to bottom, 0xAARRGGBB.
std::vector<uint32_t> IconArgb(const port::IconTemplate& icon);

}  // namespace win::backend
