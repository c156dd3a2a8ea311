// The password and the protection setting written from outside a dialog (a terminal), exactly as
// the change dialog and the configure dialog's OK write them.
#pragma once

#include "platform/types.h"

namespace module {

// Writes the stored form of `typed` (Windows-1252, at most 20 bytes, as typed) into the common
// password entry, as the change dialog's OK does, then turns protection on, as the configure
// dialog's OK with its box ticked does. False when a write fails.
bool StorePassword(win::HINSTANCE instance, const char* typed);
// Writes the protection setting as the configure dialog's OK does (0 or 1). False when it fails.
bool StoreProtection(win::HINSTANCE instance, bool on);

}  // namespace module
