// Saver mode on a real display as two processes. This one, the locker, holds the display through
// the back end's saver mode (the grabs or the compositor's lock, the covers), shows what the saver
// process draws into their shared screen, hands it the input, and alone decides that the run
// ends: a wake without protection, or a typed text that it has checked itself. A saver process
// that dies or stops answering is replaced; the screen stays covered meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lock/checker.h"
#include "lock/instance.h"
#include "lock/settings.h"
#include "platform/backend/backend.h"

namespace lock {

struct LockerOptions {
    // The program's own command line, which each saver process gets again, and the program file
    // it is exec'd from (a descriptor the program handed over, lock/handover.h).
    std::vector<std::string> argv;
    int saverProgram = -1;
    // Read once by the locker itself before it covers (lock/settings.h), kept for the run.
    Settings settings;
    // The run was asked to end after a number of ticks (--ticks): the saver process's end then
    // counts even under protection, since it is the caller's ending, not a wake.
    bool endsByTicks = false;
    // The program's name, for its messages.
    std::string programName;
    // The environment variable that hands a saver process its descriptors (JoinLocker).
    std::string lockFdVariable;
    // The display's claim this run holds, answered for in the locker's wait; null: none.
    DisplayClaim* claim = nullptr;
    // What checks a typed text; empty: the shared password, against settings.stored. Made once,
    // when the locker starts; one that makes nothing fails every check (never an unlock).
    std::function<std::unique_ptr<Checker>()> makeChecker;
    // Called once, when every output is covered and the input is held.
    std::function<void()> covered;
};

// Covers the screen with `backend` (opened in saver mode, nothing shown yet) and runs the lock.
// Returns the run's exit code: 0 when it ended as asked, 1 when the display could not be held
// (said on stderr; the screen is then left as it was).
int RunLocker(std::unique_ptr<win::backend::Backend> backend, const LockerOptions& options);

}  // namespace lock
