// What the locker knows of the saver's settings, read once before anything is covered and kept
// for the whole run: later changes, moves or read errors of the profile change nothing.
#pragma once

#include <string>

namespace lock {

struct LockSettings {
    bool protectedOn = false;
    // The stored password form, as the module reads it (at most 20 bytes).
    char stored[21] = {};
};

// Reads the protection setting and the stored password form through the module's own string
// table (installed by the start-up code). False with a one-line `error` when the profile file
// is there but cannot be read: a check that cannot be made is not taken as "unprotected".
bool ReadLockSettings(LockSettings& out, std::string& error);

// Whether `typed` (as typed) is the password, by the module's matching rule.
bool Accepts(const LockSettings& settings, const char* typed);

}  // namespace lock
