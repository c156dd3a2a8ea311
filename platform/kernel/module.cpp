// There are no other modules to look procedures up in (no pen services): every look-up fails.
#include "platform/kernel.h"

namespace win {

FARPROC GetProcAddress(HMODULE, const char*) { return nullptr; }

}  // namespace win
