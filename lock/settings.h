// The three settings the locker needs, read by the locker itself, once, before it covers
// anything: whether waking asks for the password, the stored password form, and the saver's tick
// interval. It reads control.ini through the profile store's text model alone (no string table,
// no profile calls of the module's system), with the same names, defaults and cuts as the
// module's own reading, module::ReadSettings; a test runs both over the same files.
#pragma once

#include <cstdint>
#include <string>

namespace lock {

struct Settings {
    bool protectedOn = false;  // waking asks for the password
    char stored[21] = {};      // the stored password form, as the prompt reads it (20 bytes at most)
    uint16_t speed = 250;      // the tick interval in ms, as the saver's timer asks for it
    // The program's own choice in its own section, [korvane-bitmap6] Unlock: only the account's
    // password ends the lock ("account", in any letter case; also any value that is neither that
    // nor "shared", the stricter reading, which `unlockUnclear` then says).
    bool accountUnlock = false;
    bool unlockUnclear = false;
};

// Reads control.ini in `folder` (empty: no folder is known, every setting has its default). False
// with a one-line `error` when the file is there but cannot be used (unreadable, not a regular
// file, too large): a check that cannot be made is never taken as "unprotected".
bool ReadSettings(const std::string& folder, Settings& out, std::string& error);

}  // namespace lock
