// The previous instance, told truthfully: a run that covers a real screen claims that display (a
// lock file per display) and answers on a socket beside it that it covers the display. A second
// saver ends at once only on that answer; a lock held by anything that does not answer (another
// program, a frozen or stopped saver) never keeps a run from locking.
#pragma once

#include <string>

namespace lock {

// The key of the display a run covers, the same for every way of naming it: "x11 :N.S" for a
// local X server ("x11 HOST:N.S" for another host; the screen is 0 unless named), or
// "wayland /full/path/of/the/socket". Empty when the name cannot be understood, or when the
// compositor comes as an inherited descriptor ($WAYLAND_SOCKET), which has no name to key by.
std::string XDisplayKey(const char* display);
std::string WaylandDisplayKey(const char* waylandDisplay, const char* waylandSocket, const char* runtimeDir);

// The text a holder answers with; an asker takes nothing else for a yes.
std::string AnswerFor(const std::string& key);

class DisplayClaim {
public:
    enum class Outcome {
        None,     // no claim was asked for (a run that covers no real screen)
        Held,     // this run holds the display's claim and answers for it
        Covered,  // a live saver of ours answered that it covers this display: end at once
        Unheld,   // the claim could not be had, and nothing answered for the display: lock anyway
    };

    DisplayClaim() = default;
    DisplayClaim(DisplayClaim&& other) noexcept;
    DisplayClaim& operator=(DisplayClaim&& other) noexcept;
    DisplayClaim(const DisplayClaim&) = delete;
    DisplayClaim& operator=(const DisplayClaim&) = delete;
    ~DisplayClaim();

    // Claims `key` in `folder` (made 0700 when missing; one that is not ours alone is refused),
    // asking the holder, when there is one, to answer within `answerMs`.
    static DisplayClaim Take(const std::string& folder, const std::string& key, int answerMs = 500);

    Outcome outcome() const { return outcome_; }
    // What was found, for standard error, when it is worth saying (empty otherwise).
    const std::string& note() const { return note_; }
    // The listening socket of a held claim (-1 otherwise), for the locker's wait: readable when an
    // asker waits.
    int fd() const { return listen_; }
    // Serves one waiting asker of our own user, without ever blocking. False when none waited.
    bool Answer();

    // A held claim passed on through an exec (the program hands it to the locker): its two
    // descriptors stay open across the exec, and this object no longer releases them. False, with
    // nothing changed, when the claim is not held.
    struct Handed {
        int lock = -1, listen = -1;
        std::string key, socketPath;
    };
    bool HandOver(Handed& out);
    // The claim on the other side of the exec. Descriptors that are not a lock file and a
    // listening local socket are closed and give no claim (Outcome::Unheld): the lock goes on.
    static DisplayClaim Adopt(const Handed& handed);

private:
    void Release();

    Outcome outcome_ = Outcome::None;
    std::string note_;
    std::string key_;
    std::string socketPath_;
    int lock_ = -1;
    int listen_ = -1;
};

// The claim of a run that covers a real screen, keyed from the environment: $DISPLAY on X, the
// Wayland socket ($WAYLAND_DISPLAY, in $XDG_RUNTIME_DIR) on Wayland; in the program's claim folder.
// Says on standard error, after `programName`, what it found when that was not a plain claim.
DisplayClaim ClaimFromEnvironment(bool wayland, const char* programName);

}  // namespace lock
