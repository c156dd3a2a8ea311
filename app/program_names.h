// The names the program goes by on disk and in the environment, given to the platform at start.
#pragma once

#include "platform/port.h"

namespace app {

// Tells a saver process which descriptor leads to the locker that started it.
inline constexpr char kLockFdVariable[] = "KORVANE_LOCK_FD";
// An idle daemon's descriptor (xss-lock --transfer-sleep-lock), closed once the lock holds.
inline constexpr char kSleepLockVariable[] = "XSS_SLEEP_LOCK_FD";

inline win::port::ProgramNames ProgramNames() {
    return {.profileFolder = "korvane", .profileDirVariable = "KORVANE_PROFILE_DIR", .lockFile = "korvane-scrnsave.lock"};
}

}  // namespace app
