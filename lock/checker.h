// One check of a typed text against what unlocks the run. The verdict may come at once (the
// shared password, compared in this process) or later (the account's password, from a helper
// process): the locker watches Fd() in its one wait and calls Collect when it is readable, and
// abandons the check with Cancel at its own deadline. Nothing here ever blocks.
#pragma once

#include <cstddef>
#include <string>

namespace lock {

struct Verdict {
    enum class State {
        Pending,   // not known yet: wait on Fd()
        Accepted,  // the text unlocks the run
        Refused,   // the text is wrong
        Failed,    // no verdict could be had (a helper that died, hung or lied): never an unlock
    };
    State state = State::Pending;
    // What the checker has to say to the user instead of the usual wrong-password text (a PAM
    // module's info or error, such as a locked account), as Windows-1252 bytes; empty: nothing.
    std::string message;
};

class Checker {
public:
    virtual ~Checker() = default;
    // Begins checking `text` (`length` bytes; the caller wipes its copy afterwards). A check that
    // cannot be started is a Failed verdict from Collect, never a Refused one mistaken for an answer.
    virtual void Start(const char* text, size_t length) = 0;
    // The descriptor to wait on while the verdict is Pending; -1 when it is already known.
    virtual int Fd() const = 0;
    // Takes what has arrived; returns the verdict so far.
    virtual Verdict Collect() = 0;
    // Gives up a pending check (its deadline passed, the run ends): whatever works on it is
    // stopped and reaped without blocking.
    virtual void Cancel() = 0;
};

}  // namespace lock
