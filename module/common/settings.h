// The module's settings as one value, for the parts of the program outside the module that must
// know them before or beside a run (the start-up, the locker, the recording's space check).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace module {

struct Settings {
    bool protectedOn = false;  // waking asks for the password
    char stored[21] = {};      // the stored password form, as the prompt reads it
    uint16_t speed = 250;      // the saver's tick interval in ms, as its timer asks for it
};

// Reads them as the module reads them in a run, through the names in its string table
// (installed beforehand). False with a one-line `error` when the profile file is there but
// cannot be read: a check that cannot be made is not taken as "unprotected".
bool ReadSettings(win::HINSTANCE instance, Settings& out, std::string& error);

}  // namespace module
