// The kind of run, decided once from the parsed options and the facts of the environment; the
// start-up code is a switch on it. Every run that covers a real display with protection on is a
// Lock: the locker holds the display, whatever else the command line asks for.
#pragma once

namespace app {

enum class RunKind {
    Windows,         // configure mode, the About box, anything but the saver: windows, no cover
    Framework,       // the saver in a window another screen-saver framework owns (--root, --window-id)
    Headless,        // the saver on the headless back end: covers no one's screen
    Recording,       // an unprotected --record saver on a real display: one process, no lock
    SecondSaver,     // another saver of ours answered that it covers this display: end at once
    Lock,            // the saver on a real display: the locker (korvane-locker) holds it
    SaverProcess,    // the saver process under a locker
    NotForALocker,   // under a locker, a command line that is not the saver on a real display: exit 2
};

struct RunFacts {
    bool saverMode = false;        // the command line selects the saver
    bool realDisplay = false;      // the back end is X11 or Wayland
    bool framework = false;        // --root, --window-id or $XSCREENSAVER_WINDOW
    bool recording = false;        // --record
    bool underLocker = false;      // started by a locker ($KORVANE_LOCK_FD)
    bool anotherInstance = false;  // a saver of ours answered for the display
    // The settings as the start-up read them, for a saver's recording (no other kind depends on
    // them): whether they could be read, and protection.
    bool settingsRead = true;
    bool protectedOn = false;
};

RunKind KindOfRun(const RunFacts& facts);

// Whether the run claims its display (lock/instance.h), decided before anyone is asked: only a
// saver that covers a real screen as the display's saver. A configure dialog left open must not
// keep a saver from starting; in framework mode the framework decides how many savers run; a saver
// process runs in its locker's place; recordings and headless runs cover no screen of anyone's.
bool ClaimsDisplay(const RunFacts& facts);

}  // namespace app
