// The names the program goes by on disk and in the environment, given to the platform at start.
#pragma once

#include "platform/port.h"

namespace app {

inline win::port::ProgramNames ProgramNames() {
    return {.profileFolder = "korvane", .profileDirVariable = "KORVANE_PROFILE_DIR", .lockFile = "korvane-scrnsave.lock"};
}

}  // namespace app
