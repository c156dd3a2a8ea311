// The saver process's back end under a locker: no display connection at all. The screen is a
// memory file shared with the locker, which shows the rectangles this back end reports; input
// comes from the locker as the seam's own events; pointer requests and typed passwords go to it.
// The locker holds the display and alone decides when the run ends.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace win::backend {

// What the locker told the saver process at its start.
struct RelayedStart {
    bool protectedOn = false;  // waking asks for the password, which the locker checks
    // The locker's cover, when the saver process may draw on it itself (PresentThrough), with the
    // segment that holds the screen; 0 and -1 otherwise.
    uint32_t cover = 0;
    int segment = -1;
};

class RelayedBackend;

// The run is over with `code`: the locker may end it, when its rules allow. `controlFd` is a
// copy of the back end's ControlFd(), which outlives the back end.
void TellLockerEnd(int controlFd, int code);

// When the environment variable `variable` is set (it is then taken out of the environment): joins
// the locker. The variable, which the program names, tells which descriptor leads to the locker;
// the locker's answers come on the next descriptor. Only
// a SOCK_SEQPACKET socket whose peer is the parent process, followed by a well-formed Hello with a
// properly sealed screen, counts. `joined` tells whether the variable was set; nullptr with
// `error` when it was set but leads to no locker of ours.
std::unique_ptr<RelayedBackend> JoinLocker(const char* variable, bool& joined, RelayedStart& start,
                                           std::string& error);

class RelayedBackend final : public Backend {
public:
    ~RelayedBackend() override;

    Surface& Screen() override { return screen_; }
    void Present(const RECT* rects, size_t count) override;
    void WillDraw() override;
    uint64_t Now() override;
    bool Wait(Event& ev, uint64_t deadline) override;
    void WarpPointer(POINT p) override;
    void ShowPointer(bool show) override;
    int Dpi() override { return dpi_; }
    RECT DialogArea() override { return dialogArea_; }
    // The saver's window covers the screen, and the locker shows nothing else.
    bool ShowsBareScreen() override { return false; }

    // Hands the typed text to the locker and waits for its verdict; input that arrives meanwhile
    // is kept. False also when the locker does not answer. `note` gets what the locker has to say
    // instead of the wrong-password text (Windows-1252; empty: nothing).
    bool CheckPassword(const char* typed, std::string* note = nullptr);
    // Presents through `presenter` (a back end showing the same screen on the locker's cover)
    // instead of asking the locker: where the display allows it, that saves the locker a wake-up
    // for every present.
    void PresentThrough(std::unique_ptr<Backend> presenter);

    // The channel's control socket, for TellLockerEnd once the back end itself is gone.
    int ControlFd() const { return control_; }

    struct Queue;

private:
    friend std::unique_ptr<RelayedBackend> JoinLocker(const char*, bool&, RelayedStart&, std::string&);
    RelayedBackend() = default;
    // Alive: counted up at every look for input or an answer.
    void Beat() { __atomic_add_fetch(beat_, 1, __ATOMIC_RELAXED); }
    // Takes what the control socket has; false when the locker is gone.
    bool Drain();
    // Waits on the answers socket for a message of `type`, serving pings and keeping input;
    // false after `limitMs` or when the locker is gone.
    bool Await(uint32_t type, uint32_t& value, int limitMs, std::string* note = nullptr);
    void Send(const void* message);
    [[noreturn]] void LockerGone();

    int control_ = -1, answers_ = -1;
    Surface screen_;
    uint64_t startMs_ = 0;
    int dpi_ = 96;
    RECT dialogArea_;
    bool presentPending_ = false;
    bool segment_ = false;  // the screen is the locker's segment, not a memory file
    uint64_t* beat_ = nullptr;  // the heartbeat the locker watches
    std::unique_ptr<Queue> queue_;
    std::unique_ptr<Backend> presenter_;
};

}  // namespace win::backend
