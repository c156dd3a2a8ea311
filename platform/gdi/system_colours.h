// The classic default colours, by COLOR_ index. Drawing owns the table because a brush handle of
// a system colour + 1 paints in it; the windows layer's GetSysColor reads the same one.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace win::gdi {

// 0 for an index outside the table.
COLORREF SystemColour(int16_t index);

}  // namespace win::gdi
