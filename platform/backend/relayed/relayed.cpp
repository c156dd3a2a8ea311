/*
 * Runs a saver without a display, over two sockets and shared pixels. JoinLocker checks the
 * sockets, takes Hello and then Beat, and builds the back end. Wait and Await both count the
 * heartbeat up and let Drain move input from the control socket into one queue, from which Wait
 * hands it out; Await also reads the answers socket. Present reports changed rectangles and marks
 * a present as pending, and WillDraw must come before the next drawing, since it waits until those
 * pixels have been read. When the channel breaks, the process ends.
 */
#include "platform/backend/relayed/relayed.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/backend/relayed/relay.h"
#include "platform/kernel/monotonic.h"
#include "platform/kernel/signals.h"
#include "platform/messages.h"

namespace win::backend {

namespace {

// At most this many packets are taken from the socket at a time, and only when the saver has
// nothing else to do: a storm of input waits in the socket, not in our memory.
constexpr int kDrainBatch = 64;
// How long a present waits for the locker to have read the pixels before drawing goes on anyway.
constexpr int kPresentedLimitMs = 1000;
// The locker answers a check after its delay, which it caps at 30 s, and an account check takes
// at most 10 s of its own.
constexpr int kVerdictLimitMs = 45000;
// Bounds the whole of one RelayedBackend::Send, however often it polls for room.
constexpr int kSendLimitMs = 2000;
// Only pointer moves are dropped once the queue is this long; a key or button event is still
// added, so a release is not lost after its press.
constexpr size_t kQueueRoom = 512;
// The longest a wait sleeps without counting the heartbeat up; the locker takes 1.5 s without a
// beat for a hang.
constexpr uint64_t kBeatMs = 1000;

// The peer's process id is the one recorded when the socket pair was made, so a pair made by some
// other process fails here. So does one whose maker has exited, because getppid then names another
// process.
bool IsLockerSocket(int fd) {
    int type = 0;
    socklen_t len = sizeof type;
    ucred peer{};
    socklen_t peerLen = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_SEQPACKET &&
           getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) == 0 && peer.pid == getppid();
}

}  // namespace

struct RelayedBackend::Queue {
    std::deque<Event> events;
};

// From here on Present and WillDraw go to the presenter, while input, pointer requests and
// password checks still use the sockets.
void RelayedBackend::PresentThrough(std::unique_ptr<Backend> presenter) {
    presenter_ = std::move(presenter);
    presenter_->CaptureDesktop();
    std::string ignored;
    presenter_->Cover(ignored);
}

// The presenter shows the same screen, so it goes before the pixels are released. `segment_`
// chooses the release that fits how they were mapped.
RelayedBackend::~RelayedBackend() {
    presenter_.reset();
    relay::UnmapBeat(beat_);
    if (segment_) relay::DetachScreen(screen_.pixels);
    else relay::UnmapScreen(screen_.pixels, screen_.width, screen_.height);
    if (control_ >= 0) close(control_);
    if (answers_ >= 0) close(answers_);
}

std::unique_ptr<RelayedBackend> JoinLocker(const char* variable, bool& joined, RelayedStart& start,
                                           std::string& error) {
    const char* value = std::getenv(variable);
    joined = value != nullptr;
    if (!joined) return nullptr;
    // Copied first, because the pointer from getenv need not stay valid after unsetenv.
    const std::string text = value;
    unsetenv(variable);
    // Set ahead of the checks, so each early return below leaves this text; only success clears
    // it.
    error = Fill(Tr("not started by a locker of this program ({1}={2})"), {variable, text});
    char* end = nullptr;
    const long fd = std::strtol(text.c_str(), &end, 10);
    // "3" leads to descriptors 3 and 4; "3x" is refused because the number ends before the text
    // does.
    if (text.empty() || *end || fd < 0 || fd > 1024) return nullptr;
    const int control = static_cast<int>(fd), answers = control + 1;
    if (!IsLockerSocket(control) || !IsLockerSocket(answers)) return nullptr;
    // Keeps both sockets from passing to a program that this process may start.
    fcntl(control, F_SETFD, FD_CLOEXEC);
    fcntl(answers, F_SETFD, FD_CLOEXEC);
    pollfd p{control, POLLIN, 0};
    relay::Message hello;
    int screenFd = -1;
    // Receive does not wait by itself, so poll gives the locker up to 5 s. The size limit of 32767
    // keeps each screen coordinate within the 16 bits that messages use for positions.
    if (poll(&p, 1, 5000) != 1 || !relay::Receive(control, hello, &screenFd) || hello.type != relay::Type::Hello ||
        hello.width <= 0 || hello.height <= 0 || hello.width > 32767 || hello.height > 32767 || hello.value == 0 ||
        hello.value > 1000) {
        // The descriptor can be open although the message was refused, so each way out from here
        // must close it.
        if (screenFd >= 0) close(screenFd);
        return nullptr;
    }
    relay::Message beat;
    int beatFd = -1;
    if (poll(&p, 1, 5000) != 1 || !relay::Receive(control, beat, &beatFd) || beat.type != relay::Type::Beat) {
        if (beatFd >= 0) close(beatFd);
        if (screenFd >= 0) close(screenFd);
        return nullptr;
    }
    uint64_t* counter = relay::MapBeat(beatFd);
    // A mapping outlives its descriptor, so both descriptors are closed as soon as they have been
    // mapped, or have failed to be.
    close(beatFd);
    if (!counter) {
        if (screenFd >= 0) close(screenFd);
        return nullptr;
    }
    // A named segment wins over a descriptor: if both came, the descriptor is closed unused.
    const bool segment = hello.segment >= 0;
    uint32_t* pixels = segment ? relay::AttachScreen(hello.segment, hello.stride, hello.width, hello.height)
                               : relay::MapScreen(screenFd, hello.width, hello.height);
    if (screenFd >= 0) close(screenFd);
    if (!pixels) {
        relay::UnmapBeat(counter);
        return nullptr;
    }
    std::unique_ptr<RelayedBackend> b(new RelayedBackend);
    b->beat_ = counter;
    b->control_ = control;
    b->answers_ = answers;
    b->segment_ = segment;
    // Rows in the memory file are exactly `width` apart; a segment brings its own stride.
    b->screen_ = Surface{hello.width, hello.height, segment ? hello.stride : hello.width, pixels};
    b->startMs_ = MonotonicMs();
    b->dpi_ = static_cast<int>(hello.value);
    b->dialogArea_ = hello.rect;
    b->pointer_ = POINT{hello.x, hello.y};
    b->queue_ = std::make_unique<RelayedBackend::Queue>();
    // Send relies on this: on a blocking socket sendmsg would sleep in the kernel, and neither
    // `wouldBlock` nor the time limit would work. The flag belongs to the open socket, so
    // duplicates of the descriptor share it.
    for (int s : {control, answers}) fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    start.protectedOn = hello.count != 0;
    start.cover = segment ? hello.window : 0;
    start.segment = segment ? hello.segment : -1;
    error.clear();
    return b;
}

// Counts from the moment of joining. The deadline given to Wait is on this clock, whereas Send and
// Await measure their limits on MonotonicMs directly.
uint64_t RelayedBackend::Now() { return MonotonicMs() - startMs_; }

void RelayedBackend::LockerGone() {
    // The locker keeps or drops the screen itself; there is nothing left to draw for.
    std::_Exit(1);
}

// `message` must point to a relay::Message; the void pointer keeps that type out of the header.
void RelayedBackend::Send(const void* message) {
    const auto& m = *static_cast<const relay::Message*>(message);
    const uint64_t until = MonotonicMs() + kSendLimitMs;
    for (;;) {
        bool wouldBlock = false;
        if (relay::Send(control_, m, -1, &wouldBlock)) return;
        if (!wouldBlock) LockerGone();
        const uint64_t now = MonotonicMs();
        if (now >= until) return;  // a locker that reads nothing for that long misses this one
        pollfd p{control_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(until - now));
    }
}

// True means the socket was emptied or a full batch was taken; what is left after 64 packets makes
// the next poll return at once.
bool RelayedBackend::Drain() {
    for (int i = 0; i < kDrainBatch; ++i) {
        relay::Message m;
        bool wouldBlock = false;
        // "Would block" only means there is nothing more to read. Any other failure, be it a
        // closed or a malformed channel, returns false, and the callers then end the process.
        if (!relay::Receive(control_, m, nullptr, &wouldBlock)) return wouldBlock;
        if (m.type == relay::Type::Input) {
            Event ev;
            // The locker bounds what it sends; this bounds what piles up while a check is waited for.
            if (relay::FromWire(m.event, ev) && (queue_->events.size() < kQueueRoom || ev.type != EventType::PointerMove))
                queue_->events.push_back(ev);
        }
    }
    return true;
}

bool RelayedBackend::Wait(Event& ev, uint64_t deadline) {
    for (;;) {
        Beat();
        if (!queue_->events.empty()) {
            ev = queue_->events.front();
            queue_->events.pop_front();
            // The position follows events as they are handed out, not as they arrive, so it
            // matches what the saver has seen so far.
            if (ev.type == EventType::PointerMove || ev.type == EventType::ButtonDown || ev.type == EventType::ButtonUp)
                pointer_ = POINT{ev.x, ev.y};
            return true;
        }
        if (signals::Take()) {
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        const uint64_t now = Now();
        // Must precede the subtraction below: both values are unsigned, and a passed deadline
        // would wrap to a huge wait.
        if (now >= deadline) return false;
        // With 2500 ms to go the loop sleeps 1000, 1000 and 500 ms and counts the heartbeat up
        // before each sleep.
        const uint64_t wait = std::min(deadline - now, kBeatMs);
        pollfd fds[2] = {{control_, POLLIN, 0}, {signals::Fd(), POLLIN, 0}};
        // Without a signal descriptor only the socket is polled. A signal needs no handling here,
        // as the next turn of the loop takes it.
        const int n = poll(fds, signals::Fd() >= 0 ? 2 : 1, static_cast<int>(wait));
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Drain()) LockerGone();
    }
}

bool RelayedBackend::Await(uint32_t type, uint32_t& value, int limitMs, std::string* note) {
    const uint64_t until = MonotonicMs() + static_cast<uint64_t>(limitMs);
    for (;;) {
        Beat();
        relay::Message m;
        bool wouldBlock = false;
        while (relay::Receive(answers_, m, nullptr, &wouldBlock)) {
            // Noted whatever is being waited for: a Presented that arrives during a password check
            // would otherwise be lost, and WillDraw would wait for it in vain.
            if (m.type == relay::Type::Presented) presentPending_ = false;
            if (static_cast<uint32_t>(m.type) != type) continue;  // an answer to an earlier question
            value = m.value;
            // Receive has already bounded `count` for the type; strnlen also ends the text at its
            // first zero byte.
            if (note) note->assign(m.note, std::min<size_t>(strnlen(m.note, m.count), m.count));
            return true;
        }
        if (!wouldBlock) LockerGone();
        const uint64_t now = MonotonicMs();
        if (now >= until) return false;
        // The control socket is watched as well, so that input is kept and a vanished locker is
        // noticed during a long check.
        pollfd fds[2] = {{answers_, POLLIN, 0}, {control_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::min(until - now, kBeatMs))) > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) &&
            !Drain())
            LockerGone();
    }
}

void RelayedBackend::Present(const RECT* rects, size_t count) {
    if (presenter_) return presenter_->Present(rects, count);
    relay::Message m;
    m.type = relay::Type::Damage;
    size_t sent = 0;
    // Runs at least once, so an empty present still sends its closing message. With 70 rectangles
    // the messages hold 32, 32 and 6, and only the third has value 1.
    do {
        const size_t n = std::min(count - sent, relay::kRectsPerMessage);
        m.count = static_cast<uint32_t>(n);
        for (size_t i = 0; i < n; ++i) m.rects[i] = rects[sent + i];
        sent += n;
        m.value = sent == count ? 1 : 0;
        Send(&m);
    } while (sent < count);
    presentPending_ = true;
}

void RelayedBackend::WillDraw() {
    if (presenter_) return presenter_->WillDraw();
    if (!presentPending_) return;
    uint32_t ignored = 0;
    Await(static_cast<uint32_t>(relay::Type::Presented), ignored, kPresentedLimitMs);
    // Cleared after a timeout too, so one missing answer delays drawing once and not before each
    // later picture.
    presentPending_ = false;
}

void RelayedBackend::WarpPointer(POINT p) {
    pointer_ = p;
    relay::Message m;
    m.type = relay::Type::Warp;
    m.x = p.x, m.y = p.y;
    Send(&m);
}

void RelayedBackend::ShowPointer(bool show) {
    relay::Message m;
    m.type = relay::Type::Pointer;
    m.value = show ? 1 : 0;
    Send(&m);
}

bool RelayedBackend::CheckPassword(const char* typed, std::string* note) {
    relay::Message m;
    m.type = relay::Type::Check;
    // The text travels without a terminator; its length is in `count`, at most 64.
    const size_t n = strnlen(typed, relay::kTextBytes);
    m.count = static_cast<uint32_t>(n);
    std::memcpy(m.text, typed, n);
    Send(&m);
    // Wipes this copy once it has been sent; the compiler may not drop the call, as it could a
    // plain memset on a dying variable.
    explicit_bzero(m.text, sizeof m.text);
    uint32_t verdict = 0;
    if (note) note->clear();
    // A timeout counts as a refusal, and `note` then stays empty because it was cleared first.
    return Await(static_cast<uint32_t>(relay::Type::Verdict), verdict, kVerdictLimitMs, note) && verdict == 1;
}

// Gives up after 100 tries of up to 20 ms each, about 2 s, or at once on an error other than a
// full socket. That relies on `controlFd` being non-blocking.
void TellLockerEnd(int controlFd, int code) {
    relay::Message m;
    m.type = relay::Type::End;
    m.value = static_cast<uint32_t>(code);
    // The locker reads as fast as it can; a full socket is waited out briefly.
    for (int i = 0; i < 100; ++i) {
        bool wouldBlock = false;
        if (relay::Send(controlFd, m, -1, &wouldBlock) || !wouldBlock) return;
        pollfd p{controlFd, POLLOUT, 0};
        poll(&p, 1, 20);
    }
}

}  // namespace win::backend
