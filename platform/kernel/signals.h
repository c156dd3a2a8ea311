// SIGINT, SIGTERM and SIGHUP as a self-pipe: the handler only writes one byte, and the back ends
// wake on the pipe in Wait() and report a Terminate event. Installed for the whole run by the
// start-up code; back ends only look.
#pragma once

#include <signal.h>

namespace win::backend::signals {

// Catches the three signals into the pipe (once; later calls do nothing).
void Install();
// Back to the default actions; the pipe is closed.
void Remove();
// The pipe's read end for poll(), or -1 when not installed.
int Fd();
// True when a signal came since the last Take; no system call.
bool Pending();
// Drains the pipe without blocking; true when a signal came since the last call. Costs no
// system call when none came.
bool Take();
// Blocks the signals in the calling thread while it lives, so that threads it starts never
// take them from the main thread's handler.
class BlockedHere {
public:
    BlockedHere();
    ~BlockedHere();
    BlockedHere(const BlockedHere&) = delete;
    BlockedHere& operator=(const BlockedHere&) = delete;

private:
    sigset_t saved_;
};
// True once any of the signals came since Install(), whether or not it was taken.
bool Received();

}  // namespace win::backend::signals
