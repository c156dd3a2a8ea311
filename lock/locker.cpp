#include "lock/locker.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "lock/locker_loop.h"
#include "lock/password_checker.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

namespace lock {

namespace {

using win::backend::Backend;
using win::backend::Event;
using win::backend::EventType;
using win::POINT;
using win::RECT;
namespace relay = win::backend::relay;
using T = LockerTimes;

// Damage beyond this many rectangles is presented as their bounding box.
constexpr size_t kDamageRoom = 512;
// Messages taken from the saver process per wake-up: a process that floods its socket cannot keep
// the locker from its display; the rest wakes the next wait at once.
constexpr size_t kReadBatch = 64;
// Askers of the display's claim served per wake-up, for the same reason.
constexpr int kClaimBatch = 16;
// What is read of a process whose socket is closed, for its End: more than the socket can hold.
constexpr size_t kLastMessages = 4096;

}  // namespace

Locker::Locker(Backend& backend, const LockerOptions& options, SaverStarter& starter)
    : b_(backend), o_(options), starter_(starter) {
    checker_ = o_.makeChecker ? o_.makeChecker() : std::make_unique<PasswordChecker>(o_.settings.stored);
}

Locker::~Locker() {
    CancelCheck();
    if (saver_.child && !saver_.dropped) Drop();
    relay::UnmapBeat(saver_.beat);
    relay::UnmapScreen(shared_, width_, height_);
    if (sharedFd_ >= 0) close(sharedFd_);
}

bool Locker::Cover(std::string& error) {
    // The desktop is read before anything of ours is on the screen, and nothing covers it that
    // the lock does not hold.
    b_.CaptureDesktop();
    if (!b_.Lock(error)) return false;
    if (!b_.Cover(error)) {
        b_.Unlock();
        return false;
    }
    b_.ShowPointer(false);
    win::backend::Surface& screen = b_.Screen();
    width_ = screen.width, height_ = screen.height;
    // Where the saver process can draw into the back end's own screen, nothing is copied.
    share_ = b_.ShareScreen();
    if (share_.shared()) return true;
    sharedFd_ = relay::MakeScreen(width_, height_, shared_, error);
    if (sharedFd_ < 0) {
        b_.Uncover();
        b_.Unlock();
        return false;
    }
    for (int y = 0; y < height_; ++y)
        std::memcpy(shared_ + static_cast<size_t>(y) * width_, screen.row(y), static_cast<size_t>(width_) * 4);
    return true;
}

// The saver process gets the two sockets' far ends, the shared screen and the heartbeat, and
// nothing else of ours.
bool Locker::Start(uint64_t now) {
    int control[2], answers[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0) return false;
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, answers) != 0) {
        close(control[0]), close(control[1]);
        return false;
    }
    std::unique_ptr<Child> child = starter_.Start(control[1], answers[1]);
    close(control[1]), close(answers[1]);
    if (!child) {
        close(control[0]), close(answers[0]);
        return false;
    }
    ++starts_;
    for (int fd : {control[0], answers[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    saver_ = Saver{};
    resendAt_ = 0, resendWait_ = T::kResendMs;
    saver_.child = std::move(child);
    saver_.control = control[0], saver_.answers = answers[0], saver_.startedMs = now;
    if (share_.shared()) {
        // The back end may have made its screen again (a new size): the new process draws there.
        share_ = b_.ShareScreen();
        width_ = b_.Screen().width, height_ = b_.Screen().height;
    }
    relay::Message hello;
    hello.type = relay::Type::Hello;
    hello.width = width_, hello.height = height_;
    hello.value = static_cast<uint32_t>(std::clamp(b_.Dpi(), 1, 1000));
    hello.rect = b_.DialogArea();
    const POINT p = b_.Pointer();
    hello.x = p.x, hello.y = p.y;
    hello.count = o_.settings.protectedOn ? 1 : 0;
    hello.segment = share_.segment;
    hello.stride = b_.Screen().stride;
    // On a cover of the display's own, the saver process draws itself and no present wakes us.
    saver_.cover = share_.shared() ? b_.CoverId() : 0;
    hello.window = saver_.cover;
    std::string error;
    const int beatFd = relay::MakeBeat(saver_.beat, error);
    relay::Message beat;
    beat.type = relay::Type::Beat;
    const bool sent =
        beatFd >= 0 && relay::Send(saver_.control, hello, share_.file >= 0 ? share_.file : sharedFd_) &&
        relay::Send(saver_.control, beat, beatFd);
    if (beatFd >= 0) close(beatFd);
    // Until its first beat it is starting up.
    saver_.movedMs = now + T::kStartUpMs - T::kHangMs;
    saver_.lookedMs = now;
    if (!sent) Drop();  // it goes, and counts as a quick death when its end comes
    return true;
}

// The saver process is over, or must be: its channel closes, and it is killed unless it ended
// the run and still has time to exit. Its end is taken later, in the wait.
void Locker::Drop() {
    if (!saver_.child || saver_.dropped) return;
    CancelCheck();  // a verdict has nobody to go to
    close(saver_.control), close(saver_.answers);
    saver_.control = saver_.answers = -1;
    saver_.dropped = true;
    // Input it never got stays for its successor: keys typed while a saver process is replaced
    // (a crash, a hang, a screen made again) reach the next one, in order.
    damage_.clear();
    if (!saver_.ended || saver_.endBy == 0 || b_.Now() >= saver_.endBy) Kill();
}

void Locker::Kill() {
    if (saver_.killed) return;
    saver_.child->Signal(SIGKILL);
    saver_.killed = true;
    saver_.killedMs = b_.Now();
}

bool Locker::Finishing() const { return saver_.ended || unlocked_ || ending_; }

// The saver process's end has come.
void Locker::Gone(const ChildEnd& end) {
    const bool ended = saver_.ended;
    const int endCode = saver_.endCode;
    const uint64_t startedMs = saver_.startedMs;
    relay::UnmapBeat(saver_.beat);
    saver_ = Saver{};
    if (ended || unlocked_ || ending_) {
        finished_ = true;
        exitCode_ = ended ? endCode : 0;
        return;
    }
    // Gone without ending the run: the screen stays covered and the saver starts again.
    Blank();
    const uint64_t now = b_.Now();
    quickDeaths_ = now - startedMs < T::kQuickDeathMs ? quickDeaths_ + 1 : 0;
    restartAt_ = quickDeaths_ > T::kQuickDeathsAllowed ? now + T::kRestartPauseMs : now;
    if (end.signal)
        std::fprintf(stderr, "%s: %s\n", o_.programName.c_str(),
                     win::Fill(win::Tr("the saver process died of signal {1}; the screen stays locked and it starts again"),
                               {std::to_string(end.signal)})
                         .c_str());
    else
        std::fprintf(stderr, "%s: %s\n", o_.programName.c_str(),
                     win::Fill(win::Tr("the saver process ended ({1}) without ending the run; it starts again"),
                               {std::to_string(end.code)})
                         .c_str());
}

// Nobody draws: the screen goes black, and the next saver process starts from black too.
void Locker::Blank() {
    b_.WillDraw();
    win::backend::Surface& screen = b_.Screen();
    for (int y = 0; y < screen.height; ++y) std::fill_n(screen.row(y), screen.width, 0u);
    if (shared_) std::fill_n(shared_, static_cast<size_t>(width_) * height_, 0u);
    const RECT all{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)};
    b_.Present(&all, 1);
    b_.ShowPointer(false);
}

void Locker::Handle(const Event& ev) {
    if (ev.type == EventType::Terminate) {
        if (ending_) return;
        ending_ = true;
        CancelCheck();
        if (saver_.Live()) {
            saver_.child->Signal(SIGTERM);
            saver_.endBy = b_.Now() + T::kEndGraceMs;
        }
    } else if (ev.type == EventType::Expose) {
        b_.Present(&ev.rect, 1);
    } else if (relay::IsInput(ev.type) && !ending_) {
        pending_.Push(ev);  // for the saver process, or for the next one while it is replaced
    }
}

// While a check is in flight the saver process only waits for its verdict: input stays in the
// bounded queue here rather than piling up in the saver process.
void Locker::FlushInput() {
    // A full socket is tried again at its own deadline, not at every event of a storm.
    if (b_.Now() < resendAt_) return;
    while (saver_.Live() && !check_.active && !pending_.Empty()) {
        relay::Message m;
        m.type = relay::Type::Input;
        m.event = relay::ToWire(pending_.Front());
        bool wouldBlock = false;
        if (!relay::Send(saver_.control, m, -1, &wouldBlock)) {
            // A process that ended the run may close the socket with input still on its way; its
            // last messages are read before it counts as gone.
            if (!wouldBlock) {
                ReadSaver(kLastMessages);
                Drop();
            } else {
                // A process that stays full (stopped, or busy until its hang is noticed) is
                // looked at less and less often, not every millisecond.
                resendAt_ = b_.Now() + resendWait_;
                resendWait_ = std::min(2 * resendWait_, T::kResendMostMs);
            }
            return;
        }
        resendWait_ = T::kResendMs;
        pending_.Pop();
    }
}

void Locker::ReadSaver(size_t most) {
    for (size_t i = 0; i < most && saver_.Live(); ++i) {
        relay::Message m;
        bool wouldBlock = false;
        if (!relay::Receive(saver_.control, m, nullptr, &wouldBlock)) {
            if (!wouldBlock) Drop();  // closed, or a malformed message: the process is done
            return;
        }
        Take(m);
        explicit_bzero(m.text, sizeof m.text);
    }
}

void Locker::Take(relay::Message& m) {
    switch (m.type) {
        case relay::Type::Damage:
            Damage(m);
            break;
        case relay::Type::Pointer:
            b_.ShowPointer(m.value != 0);
            break;
        case relay::Type::Warp:
            b_.WarpPointer(POINT{std::clamp<int16_t>(m.x, 0, static_cast<int16_t>(std::max(width_ - 1, 0))),
                                 std::clamp<int16_t>(m.y, 0, static_cast<int16_t>(std::max(height_ - 1, 0)))});
            break;
        case relay::Type::Check:
            StartCheck(m);
            break;
        case relay::Type::End:
            // Under protection only an answered verdict that accepted the text ends the run; any
            // other end is a saver process that went wrong, and it is replaced when it exits.
            if (!saver_.ended && (!o_.settings.protectedOn || unlocked_ || o_.endsByTicks)) {
                saver_.ended = true;
                saver_.endCode = static_cast<int>(m.value);
                const uint64_t by = b_.Now() + T::kEndGraceMs;
                saver_.endBy = saver_.endBy ? std::min(saver_.endBy, by) : by;
            }
            break;
        default:
            Drop();  // nothing else may come this way
            break;
    }
}

void Locker::Damage(const relay::Message& m) {
    win::backend::Surface& screen = b_.Screen();
    if (damage_.empty() && shared_) b_.WillDraw();
    for (uint32_t i = 0; i < m.count; ++i) {
        RECT r = m.rects[i];
        r.left = std::max<int16_t>(r.left, 0), r.top = std::max<int16_t>(r.top, 0);
        r.right = std::min<int16_t>(r.right, static_cast<int16_t>(width_));
        r.bottom = std::min<int16_t>(r.bottom, static_cast<int16_t>(height_));
        if (r.left >= r.right || r.top >= r.bottom) continue;
        for (int y = r.top; shared_ && y < r.bottom; ++y)
            std::memcpy(screen.row(y) + r.left, shared_ + static_cast<size_t>(y) * width_ + r.left,
                        static_cast<size_t>(r.right - r.left) * 4);
        damage_.push_back(r);
    }
    if (damage_.size() > kDamageRoom) {
        RECT box = damage_[0];
        for (const RECT& r : damage_) {
            box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
        }
        damage_.assign(1, box);
    }
    if (m.value != 1) return;
    if (!damage_.empty()) b_.Present(damage_.data(), damage_.size());
    damage_.clear();
    // In the saver process's own screen the display must have read the pixels before they change.
    if (share_.shared()) b_.WillDraw();
    Answer(relay::Type::Presented, 0);
}

// One check at a time: the saver process waits for its verdict, so a second text before it is a
// process that went wrong.
void Locker::StartCheck(const relay::Message& m) {
    if (check_.active) {
        Drop();
        return;
    }
    const uint64_t now = b_.Now();
    check_ = Check{};
    check_.active = true;
    check_.startedMs = now;
    if (!checker_) {
        Known(Verdict{Verdict::State::Failed, {}}, now);
        return;
    }
    checker_->Start(m.text, std::min<size_t>(m.count, relay::kTextBytes));
    const Verdict v = checker_->Collect();
    // A pending verdict with nothing to wait on would never come.
    if (v.state != Verdict::State::Pending) Known(v, now);
    else if (checker_->Fd() < 0) {
        checker_->Cancel();
        Known(Verdict{Verdict::State::Failed, {}}, now);
    }
}

// The verdict is answered no sooner than the delay after the last wrong one allows; a text that
// was not accepted (refused, or no verdict to be had) counts as wrong right away, so that a saver
// process that dies meanwhile does not escape the count.
void Locker::Known(const Verdict& verdict, uint64_t now) {
    check_.known = true;
    check_.verdict = verdict;
    check_.dueMs = std::max(now, delay_.NextCheckAt());
    if (verdict.state != Verdict::State::Accepted) delay_.Failed(check_.dueMs);
}

void Locker::CancelCheck() {
    if (check_.active && !check_.known && checker_) checker_->Cancel();
    check_ = Check{};
}

void Locker::Answer(relay::Type type, uint32_t value, const std::string& text) {
    relay::Message m;
    m.type = type;
    m.value = value;
    // A verdict's message (PAM's words) has room of its own; nothing else carries a text back.
    m.count = static_cast<uint32_t>(std::min(text.size(), relay::kNoteBytes - 1));
    std::memcpy(m.note, text.data(), m.count);
    bool wouldBlock = false;
    relay::Send(saver_.answers, m, -1, &wouldBlock);  // a full socket: it is not waiting for this
}

// A look at the heartbeat costs one load from memory, so it is taken on every wake-up; only when
// nothing else wakes the locker does the hang's deadline itself.
void Locker::LookAtBeat(uint64_t now) {
    if (!saver_.Live() || saver_.ended || ending_) return;
    saver_.lookedMs = now;
    const uint64_t beat = __atomic_load_n(saver_.beat, __ATOMIC_RELAXED);
    if (beat != saver_.lastBeat) {
        saver_.lastBeat = beat, saver_.movedMs = now;
    } else if (now >= saver_.movedMs + T::kHangMs) {
        std::fprintf(stderr, "%s: %s\n", o_.programName.c_str(), win::Tr("the saver process stopped answering; it starts again"));
        Drop();
    }
}

void Locker::Due(uint64_t now) {
    if (check_.active && check_.known && now >= check_.dueMs && saver_.Live()) {
        const Verdict v = check_.verdict;
        check_ = Check{};
        if (v.state == Verdict::State::Accepted) unlocked_ = true;
        Answer(relay::Type::Verdict, v.state == Verdict::State::Accepted ? 1 : 0, v.message);
    } else if (check_.active && !check_.known && now >= check_.startedMs + T::kCheckLimitMs) {
        checker_->Cancel();
        Known(Verdict{Verdict::State::Failed, {}}, now);
    }
    if (!saver_.child) return;
    if (saver_.endBy && now >= saver_.endBy && !saver_.killed) {
        Drop();
        Kill();
    }
    if (saver_.dropped) {
        ChildEnd end;
        if (saver_.child->Ended(end)) Gone(end);
        // One that does not go even when killed does not hold up the end of the run.
        else if (saver_.killed && Finishing() && now >= saver_.killedMs + T::kKilledGoneMs) Gone(ChildEnd{});
        return;
    }
    LookAtBeat(now);
}

uint64_t Locker::NextDeadline(uint64_t now) const {
    uint64_t at = win::backend::kNoDeadline;
    if (check_.active) at = check_.known ? check_.dueMs : check_.startedMs + T::kCheckLimitMs;
    if (!saver_.child) return std::max(std::min(at, restartAt_), now);
    if (saver_.Live() && !check_.active && !pending_.Empty()) at = std::min(at, std::max(resendAt_, now));
    if (saver_.endBy && !saver_.killed) at = std::min(at, saver_.endBy);
    if (saver_.dropped) {
        if (saver_.killed && Finishing()) at = std::min(at, saver_.killedMs + T::kKilledGoneMs);
        if (saver_.child->Fd() < 0) at = std::min(at, now + T::kEndLookMs);
    } else if (!saver_.ended && !ending_) {
        // Looks come at most the hang time apart, the start-up's long wait for a first beat
        // included, so that a process stopped right after its first beat is noticed as soon.
        at = std::min(at, std::min(saver_.movedMs, saver_.lookedMs) + T::kHangMs);
    }
    return std::max(at, now);
}

// The wait wakes for the saver process's messages and its end, a pending verdict, and askers of
// the display's claim; the set is told to the back end only when it changes.
void Locker::Watch() {
    std::array<int, 4> fds;
    fds.fill(-1);
    size_t n = 0;
    if (saver_.Live()) fds[n++] = saver_.control;
    // A live process's end shows as its socket's hang-up; its own descriptor is watched once the
    // channel is closed, so that a wake-up of a live one never costs a look at it.
    if (saver_.dropped && saver_.child->Fd() >= 0) fds[n++] = saver_.child->Fd();
    if (check_.active && !check_.known && checker_ && checker_->Fd() >= 0) fds[n++] = checker_->Fd();
    if (o_.claim && o_.claim->fd() >= 0) fds[n++] = o_.claim->fd();
    if (fds == watched_) return;
    watched_ = fds;
    b_.WakeOn(-1);
    for (size_t i = 0; i < n; ++i) b_.WakeOn(fds[i]);
}

int Locker::Run() {
    while (!finished_) {
        const uint64_t now = b_.Now();
        if (!saver_.child) {
            if (ending_) break;
            if (now >= restartAt_ && !Start(now)) restartAt_ = now + T::kRestartPauseMs;
        }
        // A verdict answered here lets the input held for it go at once.
        Due(b_.Now());
        if (finished_) break;
        FlushInput();
        Watch();
        Event ev;
        if (b_.Wait(ev, NextDeadline(b_.Now()))) Handle(ev);
        // Only what the wait saw ready is read.
        if (saver_.Live() && b_.WokeFor(saver_.control)) ReadSaver(kReadBatch);
        if (check_.active && !check_.known && checker_ && checker_->Fd() >= 0 && b_.WokeFor(checker_->Fd())) {
            const Verdict v = checker_->Collect();
            if (v.state != Verdict::State::Pending) Known(v, b_.Now());
        }
        LookAtBeat(b_.Now());
        // A cover made again is one the saver process does not know: a new one starts on it.
        if (saver_.Live() && saver_.cover && b_.CoverId() != saver_.cover) Drop();
        if (o_.claim && o_.claim->fd() >= 0 && b_.WokeFor(o_.claim->fd()))
            for (int i = 0; i < kClaimBatch && o_.claim->Answer(); ++i) {
            }
    }
    return exitCode_;
}

int RunLocker(std::unique_ptr<Backend> backend, const LockerOptions& options) {
    std::string error;
    ExecStarter starter(Program{"", options.saverProgram}, options.argv, options.lockFdVariable);
    Locker locker(*backend, options, starter);
    if (!locker.Cover(error)) {
        // Stopped while it was still taking the screen: the ending asked for, not a failure.
        if (win::backend::signals::Received()) return 0;
        std::fprintf(stderr, "%s: %s\n", options.programName.c_str(), error.c_str());
        return 1;
    }
    if (options.covered) options.covered();
    const int code = locker.Run();
    backend->ShowPointer(true);
    backend->Uncover();
    backend->Unlock();
    return code;
}

}  // namespace lock
