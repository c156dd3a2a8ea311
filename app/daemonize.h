// --daemonize: the caller gets 0 back once the lock holds, while the lock goes on in a process of
// its own; or 1 when the lock ends, or fails, without ever holding.
#pragma once

#include <optional>

#include "lock/readiness.h"

namespace app {

// Forks. In the parent: waits for the child's word on a pipe and returns the exit code for the
// caller. In the child (detached into a session of its own): returns nothing, and `readiness`
// has the pipe's end to tell, in place of the descriptors the parent gave up.
std::optional<int> Daemonize(lock::Readiness& readiness);

}  // namespace app
