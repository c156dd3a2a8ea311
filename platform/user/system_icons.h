// Pictures of the system icons that LoadIcon gives with no instance.
#pragma once

#include <cstdint>

#include "platform/user.h"

namespace win::user_internal {

// 32 rows of 32 colour digits for IDI_HAND, IDI_EXCLAMATION or IDI_QUESTION; null otherwise.
const char* const* SystemIconRows(uint16_t id);

}  // namespace win::user_internal
