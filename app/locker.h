// Saver mode on a real X display as two processes. This one, the locker, takes the grabs, owns
// the cover and the desktop picture, and starts the saver process on them; when the saver
// process dies without ending the run, the locker keeps the screen covered and grabbed and
// starts it again. Only the end of the run releases anything: the saver process's own End, or
// a terminating signal to the locker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/png_io.h"

namespace app {

// The environment variable that tells a saver process which descriptor leads to its locker.
inline constexpr const char kLockFdVariable[] = "KORVANE_LOCK_FD";

// Runs the locker; `argv` is the program's own command line, which each saver process gets
// again. Returns the run's exit code.
// `desktop`, when not null, is the picture to start from instead of the screen's.
int RunLocker(const std::vector<std::string>& argv, const win::backend::Picture* desktop);

// The saver process's side: the window it draws on, the desktop picture, and the socket its
// input comes through.
struct LockChannel {
    int socket = -1;
    uint32_t cover = 0;
    win::backend::Picture picture;
};
// When $KORVANE_LOCK_FD is set (and then unset): takes the locker's Hello. Returns false with
// `error` when the variable is set but leads to no locker of ours; `joined` tells whether it was set.
bool JoinLocker(LockChannel& channel, bool& joined, std::string& error);
// The run is over with `code`: the locker may release the screen.
void TellLockerEnd(const LockChannel& channel, int code);

}  // namespace app
