#include "lock/locker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lock/account_check.h"
#include "lock/check_delay.h"
#include "module/module.h"
#include "platform/backend/relayed/bounded_input.h"
#include "platform/kernel/monotonic.h"
#include "platform/backend/relayed/relay.h"
#include "platform/backend/relayed/relayed.h"
#include "platform/kernel/signals.h"

extern char** environ;

namespace lock {

namespace {

using win::backend::Backend;
using win::backend::Event;
using win::backend::EventType;
using win::backend::MonotonicMs;
using win::POINT;
using win::RECT;
namespace relay = win::backend::relay;

// Input waiting for a busy saver process; see bounded_input.h for what gives way when it is full.
constexpr size_t kInputRoom = 512;
// A saver process that dies sooner than this after its start counts as failing to start.
constexpr uint64_t kQuickDeathMs = 2000;
// After that many quick deaths in a row, restarts are spaced out: the screen stays covered.
constexpr int kQuickDeathsAllowed = 3;
constexpr uint64_t kRestartPauseMs = 1000;
// How long a saver process asked to end (by a signal, or after its own end) may take.
constexpr uint64_t kEndGraceMs = 3000;
// The saver process counts a heartbeat up whenever it waits (at least once a second); the locker
// looks every 1.5 s, and one whose heartbeat has not moved for 1.5 s is taken for hung (a stop, an
// endless loop): noticed within 3 s of its last beat. Its start-up (fonts, the module) may take
// longer under a loaded machine.
constexpr uint64_t kBeatCheckMs = 1500;
constexpr uint64_t kHangMs = 1500;
constexpr uint64_t kStartUpMs = 10000;
// How early a look at the heartbeat may come when the locker is awake anyway (one band tick).
constexpr uint64_t kBeatLookAheadMs = 250;
// Damage beyond this many rectangles is presented as their bounding box.
constexpr size_t kDamageRoom = 512;

struct IsMove {
    bool operator()(const Event& ev) const { return ev.type == EventType::PointerMove; }
};

struct SaverProcess {
    pid_t pid = -1;
    int control = -1, answers = -1;
    uint64_t startedMs = 0;
    uint64_t* beat = nullptr;  // its heartbeat
    uint64_t lastBeat = 0;
    uint64_t movedMs = 0;      // when the heartbeat was last seen to move
    uint64_t checkMs = 0;      // the next look at it
    bool ended = false;    // it ended the run in a way the rules accept
    int endCode = 0;
    uint64_t endBy = 0;    // when an ended or signalled process is killed
    uint32_t cover = 0;    // the cover it draws on itself, 0: it sends damage
};

class Locker {
public:
    Locker(Backend& backend, const LockerOptions& options) : b_(backend), o_(options) {}
    ~Locker();
    bool Cover(std::string& error);
    int Run();

private:
    bool Start();
    void Reap();
    void Blank();
    void Handle(const Event& ev);
    void FlushInput();
    void ReadSaver();
    void Take(relay::Message& m);
    void Damage(const relay::Message& m);
    void Check(const relay::Message& m);
    void Answer(relay::Type type, uint32_t value, const std::string& note = {});
    // Runs the account's check of `typed`, keeping the display's upkeep going meanwhile.
    Verdict CheckAccount(const char* typed, size_t length);
    void Timers(uint64_t now);
    uint64_t NextDeadline(uint64_t now) const;
    // The wait also wakes for the saver process's messages and for askers of the display's claim.
    void WakeOnOurs();

    Backend& b_;
    const LockerOptions& o_;
    uint32_t* shared_ = nullptr;
    int sharedFd_ = -1;
    Backend::SharedScreen share_;  // the back end's screen the saver process draws into, if any
    int width_ = 0, height_ = 0;
    SaverProcess saver_;
    win::backend::BoundedInput<Event, IsMove> pending_{kInputRoom};
    std::vector<RECT> damage_;
    CheckDelay delay_;
    bool unlocked_ = false;  // the right password was typed
    bool ending_ = false;    // a signal asked the run to end
    bool finished_ = false;
    int exitCode_ = 0;
    uint64_t restartAt_ = 0;
    int quickDeaths_ = 0;
    std::unique_ptr<AccountCheck> account_;
};

Locker::~Locker() {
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

// The saver process: the program that handed the lock over, again, with the two sockets as descriptors 3 and 4 and the
// first one's number in the environment. Everything it needs is prepared before fork, so the
// child only calls what is safe there before exec.
bool Locker::Start() {
    int control[2], answers[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0) return false;
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, answers) != 0) {
        close(control[0]), close(control[1]);
        return false;
    }
    const std::string variable = o_.lockFdVariable;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, variable.c_str(), variable.size()) != 0) env.emplace_back(*e);
    env.push_back(variable + "=3");
    std::vector<char*> envp, args;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv = o_.argv;
    for (std::string& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();

    // Until exec the child would run the locker's signal handler and so swallow a signal meant
    // for it: the signals wait, blocked, until it has the default actions.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before);
    const pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        for (int fd : {control[0], control[1], answers[0], answers[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // It goes when the locker goes, whatever ends the locker.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // Out of the way of 3 and 4 first, then into place (dup2 leaves close-on-exec off).
        const int c = fcntl(control[1], F_DUPFD_CLOEXEC, 10), a = fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        if (c < 0 || a < 0 || dup2(c, 3) != 3 || dup2(a, 4) != 4) _exit(127);
        fexecve(o_.saverProgram, args.data(), envp.data());
        _exit(127);
    }
    close(control[1]), close(answers[1]);
    for (int fd : {control[0], answers[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const uint64_t now = MonotonicMs();
    saver_ = SaverProcess{};
    saver_.pid = pid, saver_.control = control[0], saver_.answers = answers[0], saver_.startedMs = now;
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
    saver_.movedMs = now + kStartUpMs - kHangMs;
    saver_.checkMs = now + kBeatCheckMs;
    if (!sent) {
        Reap();
        return false;
    }
    WakeOnOurs();
    return true;
}

void Locker::WakeOnOurs() {
    b_.WakeOn(-1);
    if (saver_.control >= 0) b_.WakeOn(saver_.control);
    if (o_.claim && o_.claim->fd() >= 0) b_.WakeOn(o_.claim->fd());
}

// The saver process is over, or must be: it is killed unless it ended, then waited for.
void Locker::Reap() {
    if (saver_.pid < 0) return;
    close(saver_.control), close(saver_.answers);
    saver_.control = -1;
    WakeOnOurs();
    // One that ended the run is let exit, unless it has taken longer than it may.
    if (!saver_.ended || MonotonicMs() >= saver_.endBy) kill(saver_.pid, SIGKILL);
    int status = 0;
    while (waitpid(saver_.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const SaverProcess was = saver_;
    relay::UnmapBeat(saver_.beat);
    saver_ = SaverProcess{};
    pending_.Clear();
    damage_.clear();
    if (was.ended || unlocked_ || ending_) {
        finished_ = true;
        exitCode_ = was.ended ? was.endCode : 0;
        return;
    }
    // Gone without ending the run: the screen stays covered and the saver starts again.
    Blank();
    const uint64_t now = MonotonicMs();
    quickDeaths_ = now - was.startedMs < kQuickDeathMs ? quickDeaths_ + 1 : 0;
    restartAt_ = quickDeaths_ > kQuickDeathsAllowed ? now + kRestartPauseMs : now;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "%s: the saver process died of signal %d; the screen stays locked and it starts again\n",
                     o_.programName.c_str(), WTERMSIG(status));
    else
        std::fprintf(stderr, "%s: the saver process ended (%d) without ending the run; it starts again\n",
                     o_.programName.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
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
        if (saver_.pid >= 0) {
            kill(saver_.pid, SIGTERM);
            saver_.endBy = MonotonicMs() + kEndGraceMs;
        }
    } else if (ev.type == EventType::Expose) {
        b_.Present(&ev.rect, 1);
    } else if (relay::IsInput(ev.type) && saver_.pid >= 0) {
        pending_.Push(ev);  // input for no saver process is dropped
    }
}

void Locker::FlushInput() {
    while (saver_.pid >= 0 && !pending_.Empty()) {
        relay::Message m;
        m.type = relay::Type::Input;
        m.event = relay::ToWire(pending_.Front());
        bool wouldBlock = false;
        if (!relay::Send(saver_.control, m, -1, &wouldBlock)) {
            // A process that ended the run may close the socket with input still on its way; its
            // last messages are read before it counts as gone.
            if (!wouldBlock) {
                ReadSaver();
                Reap();
            }
            return;
        }
        pending_.Pop();
    }
}

void Locker::ReadSaver() {
    while (saver_.pid >= 0) {
        relay::Message m;
        bool wouldBlock = false;
        if (!relay::Receive(saver_.control, m, nullptr, &wouldBlock)) {
            if (!wouldBlock) Reap();  // closed, or a malformed message: the process is done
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
            b_.WarpPointer(POINT{std::clamp<int16_t>(m.x, 0, static_cast<int16_t>(width_ - 1)),
                                 std::clamp<int16_t>(m.y, 0, static_cast<int16_t>(height_ - 1))});
            break;
        case relay::Type::Check:
            Check(m);
            break;
        case relay::Type::End:
            // Under protection only a checked password ends the run; any other end is a saver
            // process that went wrong, and it is replaced when it exits.
            if (!o_.settings.protectedOn || unlocked_ || o_.endsByTicks) {
                saver_.ended = true;
                saver_.endCode = static_cast<int>(m.value);
                saver_.endBy = MonotonicMs() + kEndGraceMs;
            }
            break;
        default:
            Reap();  // nothing else may come this way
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
    // A present wakes us anyway: a look at the heartbeat that falls due before the next tick is
    // taken now, so that a drawing saver process costs no wake-up of its own for it.
    const uint64_t now = MonotonicMs();
    if (saver_.pid >= 0 && now < saver_.checkMs && now + kBeatLookAheadMs >= saver_.checkMs) {
        saver_.checkMs = now;
        Timers(now);
    }
}

// The verdict comes no sooner than the delay after the last wrong one allows: the saver process
// waits for it (serving pings meanwhile), and a crash does not reset the count.
void Locker::Check(const relay::Message& m) {
    char typed[relay::kTextBytes + 1] = {};
    std::memcpy(typed, m.text, std::min<size_t>(m.count, relay::kTextBytes));
    const uint64_t now = MonotonicMs();
    const uint64_t due = delay_.NextCheckAt();
    Verdict verdict;
    if (!o_.accountHelper.empty())
        verdict = CheckAccount(typed, std::min<size_t>(m.count, relay::kTextBytes));
    else
        verdict.state = PasswordMatches(o_.settings.stored, typed) ? Verdict::State::Accepted : Verdict::State::Refused;
    const bool match = verdict.state == Verdict::State::Accepted;
    explicit_bzero(typed, sizeof typed);
    if (due > now) {
        // Waited out here, in the one place that decides: nothing else is due meanwhile but
        // the display's own upkeep, which the back end does while it waits.
        // The saver process only waits meanwhile; its socket must not cut the wait short.
        b_.WakeOn(-1);
        Event ev;
        const uint64_t until = b_.Now() + (due - now);
        while (b_.Now() < until && !ending_)
            if (b_.Wait(ev, until)) Handle(ev);
        WakeOnOurs();
    }
    if (match) unlocked_ = true;
    else delay_.Failed(MonotonicMs());
    Answer(relay::Type::Verdict, match ? 1 : 0, verdict.message);
}

Verdict Locker::CheckAccount(const char* typed, size_t length) {
    if (!account_) {
        AccountCheckOptions options;
        options.helper = o_.accountHelper;
        options.programName = o_.programName;
        account_ = std::make_unique<AccountCheck>(options);
    }
    account_->Start(typed, length);
    Verdict v = account_->Collect();
    Event ev;
    // The saver process only waits meanwhile; a second saver asking for the display is answered.
    while (v.state == Verdict::State::Pending && !ending_) {
        b_.WakeOn(-1);
        b_.WakeOn(account_->Fd());
        if (o_.claim && o_.claim->fd() >= 0) b_.WakeOn(o_.claim->fd());
        const uint64_t now = MonotonicMs(), deadline = account_->Deadline();
        if (b_.Wait(ev, b_.Now() + (deadline > now ? deadline - now : 0))) Handle(ev);
        if (o_.claim)
            while (o_.claim->Answer()) {
            }
        v = account_->Collect();
    }
    if (v.state == Verdict::State::Pending) {
        account_->Cancel();
        v = account_->Collect();
    }
    WakeOnOurs();
    return v;
}

void Locker::Answer(relay::Type type, uint32_t value, const std::string& note) {
    relay::Message m;
    m.type = type;
    m.value = value;
    m.count = static_cast<uint32_t>(std::min(note.size(), relay::kNoteBytes - 1));
    std::memcpy(m.note, note.data(), m.count);
    bool wouldBlock = false;
    relay::Send(saver_.answers, m, -1, &wouldBlock);  // a full socket: it is not waiting for this
}

void Locker::Timers(uint64_t now) {
    if (saver_.pid < 0) return;
    if (saver_.endBy && now >= saver_.endBy) {
        Reap();
        return;
    }
    if (saver_.ended || ending_) return;
    if (now < saver_.checkMs) return;
    saver_.checkMs = now + kBeatCheckMs;
    const uint64_t beat = __atomic_load_n(saver_.beat, __ATOMIC_RELAXED);
    if (beat != saver_.lastBeat) {
        saver_.lastBeat = beat, saver_.movedMs = now;
    } else if (now >= saver_.movedMs + kHangMs) {
        std::fprintf(stderr, "%s: the saver process stopped answering; it starts again\n", o_.programName.c_str());
        Reap();
    }
}

uint64_t Locker::NextDeadline(uint64_t now) const {
    uint64_t at = UINT64_MAX;
    if (saver_.pid < 0) return restartAt_;
    if (saver_.endBy) at = saver_.endBy;
    if (!saver_.ended && !ending_) at = std::min(at, saver_.checkMs);
    return std::max(at, now);
}

int Locker::Run() {
    while (!finished_) {
        uint64_t now = MonotonicMs();
        if (saver_.pid < 0) {
            if (ending_) break;
            if (now >= restartAt_ && !Start()) restartAt_ = now + kRestartPauseMs;
            if (finished_) break;
        }
        FlushInput();
        Timers(MonotonicMs());
        if (finished_) break;
        now = MonotonicMs();
        const uint64_t at = NextDeadline(now);
        Event ev;
        // The back end's clock is its own; the wait is measured on it.
        const uint64_t deadline = at == UINT64_MAX ? win::backend::kNoDeadline : b_.Now() + (at - now);
        if (b_.Wait(ev, deadline)) Handle(ev);
        ReadSaver();
        // A cover made again is one the saver process does not know: a new one starts on it.
        if (saver_.pid >= 0 && saver_.cover && b_.CoverId() != saver_.cover) Reap();
        if (o_.claim)
            while (o_.claim->Answer()) {
            }
    }
    return exitCode_;
}

}  // namespace

int RunLocker(std::unique_ptr<Backend> backend, const LockerOptions& options) {
    std::string error;
    Locker locker(*backend, options);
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
