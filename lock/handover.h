// What the program hands the locker when it execs it for a lock: the locker's own command line
// (the back end, the names it goes by, the profile folder, the descriptors it inherits, whether
// --ticks ends the run) followed, after "--", by the saver process's command line. The saver
// process is the very program file that started the lock, inherited as an open descriptor, so a
// program replaced on disk meanwhile (an upgrade) never becomes the saver of a running lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/png/png_io.h"

namespace lock {

using win::backend::Picture;

struct Handover {
    bool wayland = false;           // else X11
    std::string programName;        // the first word of every message
    std::string lockFdVariable;     // the variable that hands a saver process its descriptors
    std::string profileDir;         // the profile folder control.ini is read from; empty: none known
    int saverProgram = -1;          // the program file the saver processes are exec'd from
    int desktop = -1;               // a picture to show instead of the desktop (DesktopPictureFd), or -1
    bool endsByTicks = false;       // --ticks was given: the saver process's end counts
    // The display's claim held for the run (DisplayClaim::HandOver), when there is one.
    int claimLock = -1, claimListen = -1;
    std::string claimKey, claimSocket;
    std::vector<std::string> saverArgv;  // the saver process's command line, argv[0] first
    // What ends the lock as the command line chose it ("account", "shared"); empty: the profile's.
    std::string unlock;
    // Whoever waits for the lock to hold (lock/readiness.h): a newline and a close for each of
    // readyFds (--ready-fd, --daemonize's pipe), a close alone for sleepLockFds ($XSS_SLEEP_LOCK_FD).
    std::vector<int> readyFds, sleepLockFds;
};

// The locker's arguments after its name, for `handover`.
std::vector<std::string> LockerArguments(const Handover& handover);
// The reverse; false with a one-line `error` for anything it does not know or that is missing.
bool ParseLockerArguments(const std::vector<std::string>& args, Handover& out, std::string& error);

// `picture` in a sealed memory file that an exec keeps open: its width and height as two 32-bit
// numbers, then the pixels. -1 with `error` when it cannot be made.
int DesktopPictureFd(const Picture& picture, std::string& error);
// Reads such a file, checking its size against the picture's; closes `fd`.
std::optional<Picture> ReadDesktopPicture(int fd, std::string& error);

}  // namespace lock
