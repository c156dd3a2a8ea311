// The locker's one loop, apart from how its saver process is started, so that a test can run it
// on the headless back end with a saver process of its own making. Everything the loop waits for
// is a descriptor or a deadline in the back end's one Wait: the saver process's messages and its
// end, the verdict of a check and the time it may be answered, the heartbeat's deadline, the
// grace of an ending process, the display's claim, the resend of input its socket had no room
// for. Nothing here waits anywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lock/check_delay.h"
#include "lock/checker.h"
#include "lock/locker.h"
#include "lock/saver_start.h"
#include "platform/backend/backend.h"
#include "platform/backend/relayed/bounded_input.h"
#include "platform/backend/relayed/relay.h"

namespace lock {

// The times the loop keeps, in ms.
struct LockerTimes {
    // A saver process that dies sooner than this after its start counts as failing to start;
    // after kQuickDeathsAllowed of them in a row, restarts come kRestartPauseMs apart.
    static constexpr uint64_t kQuickDeathMs = 2000;
    static constexpr int kQuickDeathsAllowed = 3;
    static constexpr uint64_t kRestartPauseMs = 1000;
    // How long a saver process asked to end (by a signal, or after its own end) may take.
    static constexpr uint64_t kEndGraceMs = 3000;
    // A heartbeat that has not moved for this long after it was last seen to move is a hang.
    static constexpr uint64_t kHangMs = 1500;
    // The start-up (fonts, the module) may take longer on a loaded machine.
    static constexpr uint64_t kStartUpMs = 10000;
    // A checker that has no verdict after this long has failed. It stays below the saver
    // process's own limit for a verdict (40 s) with the longest delay (30 s) before it.
    static constexpr uint64_t kCheckLimitMs = 30000;
    // A process killed at the end of a run that has not gone after this long is left to the
    // system: the run ends all the same.
    static constexpr uint64_t kKilledGoneMs = 200;
    // Where a child has no descriptor for its end, it is looked at this often while it goes.
    static constexpr uint64_t kEndLookMs = 20;
    // Input the saver process's socket had no room for is sent again this soon: nothing tells
    // when it has read, and after a storm no other wake-up may come.
    static constexpr uint64_t kResendMs = 1;
    // ... and, while it stays full, twice as late each time, up to this.
    static constexpr uint64_t kResendMostMs = 32;
};

class Locker {
public:
    Locker(win::backend::Backend& backend, const LockerOptions& options, SaverStarter& starter);
    ~Locker();
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    // Takes the display in its order: the desktop picture, the lock, the cover, the shared
    // screen. False with a one-line `error`, the display then as it was.
    bool Cover(std::string& error);
    // Runs until the run may end; returns its exit code. The caller uncovers and unlocks.
    int Run();

    // What a test can look at.
    bool Unlocked() const { return unlocked_; }
    int Failures() const { return delay_.Failures(); }
    int Starts() const { return starts_; }

private:
    struct IsMove {
        bool operator()(const win::backend::Event& ev) const {
            return ev.type == win::backend::EventType::PointerMove;
        }
    };
    struct Saver {
        std::unique_ptr<Child> child;
        int control = -1, answers = -1;
        uint64_t startedMs = 0;
        uint64_t* beat = nullptr;  // its heartbeat
        uint64_t lastBeat = 0;
        uint64_t movedMs = 0;      // when the heartbeat was last seen to move
        uint64_t lookedMs = 0;     // when it was last looked at
        bool ended = false;        // it ended the run in a way the rules accept
        int endCode = 0;
        uint64_t endBy = 0;        // when an ended or signalled process is killed; 0: not set
        bool dropped = false;      // its channel is closed and its end awaited
        bool killed = false;
        uint64_t killedMs = 0;
        uint32_t cover = 0;        // the cover it draws on itself, 0: it sends damage
        bool Live() const { return child && !dropped; }
    };
    // The one check in flight: its verdict, once known, is held until the delay allows it.
    struct Check {
        bool active = false;
        bool known = false;
        Verdict verdict;
        uint64_t startedMs = 0;
        uint64_t dueMs = 0;
    };

    bool Start(uint64_t now);
    void Drop();
    void Kill();
    void Gone(const ChildEnd& end);
    void Blank();
    void Handle(const win::backend::Event& ev);
    void FlushInput();
    void ReadSaver(size_t most);
    void Take(win::backend::relay::Message& m);
    void Damage(const win::backend::relay::Message& m);
    void StartCheck(const win::backend::relay::Message& m);
    void Known(const Verdict& verdict, uint64_t now);
    void CancelCheck();
    void Answer(win::backend::relay::Type type, uint32_t value, const std::string& text = {});
    void LookAtBeat(uint64_t now);
    void Due(uint64_t now);
    bool Finishing() const;
    uint64_t NextDeadline(uint64_t now) const;
    void Watch();

    win::backend::Backend& b_;
    const LockerOptions& o_;
    SaverStarter& starter_;
    std::unique_ptr<Checker> checker_;
    uint32_t* shared_ = nullptr;
    int sharedFd_ = -1;
    win::backend::Backend::SharedScreen share_;  // the back end's screen the saver process draws into, if any
    int width_ = 0, height_ = 0;
    Saver saver_;
    Check check_;
    // Input for the saver process while it is behind: moves coalesce, and a storm beyond the room
    // loses its oldest input, so that what is typed at its end (a password) arrives whole.
    win::backend::BoundedInput<win::backend::Event, IsMove> pending_{512, IsMove(), win::backend::WhenFull::LoseOldest};
    std::vector<win::RECT> damage_;
    std::array<int, 4> watched_{-1, -1, -1, -1};
    CheckDelay delay_;
    bool unlocked_ = false;  // a verdict that accepted the text was answered
    bool ending_ = false;    // a signal asked the run to end
    bool finished_ = false;
    int exitCode_ = 0;
    uint64_t restartAt_ = 0;
    uint64_t resendAt_ = 0;  // when input is sent again after the saver process's socket was full
    uint64_t resendWait_ = LockerTimes::kResendMs;
    int quickDeaths_ = 0;
    int starts_ = 0;
};

}  // namespace lock
