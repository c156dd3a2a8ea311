// The desktop picture of saver mode: every output read through the compositor's screencopy,
// where it offers it (else the saver starts from black), before anything of ours is on it.
#pragma once

#include "platform/backend/wayland/connection.h"

namespace win::backend::wayland {

// Each output's picture into the part of the screen where it lies; waits for them, within a limit.
void CaptureOutputs(Connection& connection);

}  // namespace win::backend::wayland
