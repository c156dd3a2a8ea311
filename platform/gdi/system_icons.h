// Pictures of the system icons that LoadIcon gives with no instance.
#pragma once

#include <cstdint>

#include "platform/user.h"

namespace win::gdi {

// 32 rows of 32 colour digits for IDI_HAND, IDI_EXCLAMATION or IDI_QUESTION; null otherwise.
const char* const* SystemIconRows(uint16_t id);

// Forgets the icons loaded so far (their objects go with the object table).
void ResetIcons();

}  // namespace win::gdi
