// The locker on the headless back end with a saver process of the test's making, all in the
// test's own process: the back end's wait also watches the locker's descriptors and lets the fake
// saver act before each wait, on the virtual clock, so a run of minutes takes no time and every
// step comes in the same order each time. Shared by the locker's unit tests and its fuzz target.
#pragma once

#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lock/child.h"
#include "lock/saver_start.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/relayed/relay.h"
#include "platform/kernel/monotonic.h"

namespace fakesaver {

namespace relay = win::backend::relay;
using win::backend::Event;
using win::backend::EventType;

// The descriptors the locker asked its wait to watch, and those the last wait saw ready.
class Watcher {
public:
    void Set(int fd) {
        if (fd < 0) watched_.clear();
        else watched_.push_back(fd);
    }
    bool Saw(int fd) const { return std::find(ready_.begin(), ready_.end(), fd) != ready_.end(); }
    // Polls them for up to `timeoutMs`; whether any was ready.
    bool Poll(int timeoutMs) {
        ready_.clear();
        std::vector<pollfd> fds;
        for (int fd : watched_) fds.push_back(pollfd{fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), timeoutMs) > 0)
            for (const pollfd& p : fds)
                if (p.revents & (POLLIN | POLLHUP | POLLERR)) ready_.push_back(p.fd);
        return !ready_.empty();
    }
    const std::vector<int>& Watched() const { return watched_; }

private:
    std::vector<int> watched_;
    std::vector<int> ready_;
};

// On the virtual clock: the wait lets the fake saver act first, ends at once when a descriptor
// is ready, and otherwise jumps to its deadline or to the fake saver's next act.
class LockerBackend : public win::backend::HeadlessBackend {
public:
    LockerBackend() : HeadlessBackend(64, 48) {}

    void WakeOn(int fd) override { watcher.Set(fd); }
    bool WokeFor(int fd) override { return watcher.Saw(fd); }

    // Called before each wait with the clock; returns when it next wants to act.
    std::function<uint64_t(uint64_t now)> beforeWait;

    bool Wait(Event& ev, uint64_t deadline) override {
        ++waits;
        const uint64_t next = beforeWait ? beforeWait(Now()) : win::backend::kNoDeadline;
        // A ready descriptor ends the wait at once; only input due now comes with it.
        if (watcher.Poll(0) || next <= Now()) return HeadlessBackend::Wait(ev, Now());
        return HeadlessBackend::Wait(ev, std::min(deadline, next));
    }

    Watcher watcher;
    int waits = 0;
};

// On the real clock, for real saver processes: the wait sleeps in poll; `terminateAt` stands for
// a signal to the locker.
class RealTimeBackend : public win::backend::HeadlessBackend {
public:
    RealTimeBackend() : HeadlessBackend(64, 48), start_(win::backend::MonotonicMs()) {}
    uint64_t Now() override { return win::backend::MonotonicMs() - start_; }
    void WakeOn(int fd) override { watcher.Set(fd); }
    bool WokeFor(int fd) override { return watcher.Saw(fd); }
    // As LockerBackend's, on the real clock.
    std::function<uint64_t(uint64_t now)> beforeWait;

    bool Wait(Event& ev, uint64_t deadline) override {
        const uint64_t next = beforeWait ? beforeWait(Now()) : win::backend::kNoDeadline;
        const uint64_t now = Now();
        if (!terminated && now >= terminateAt) {
            terminated = true;
            ev = Event{};
            ev.type = EventType::Terminate;
            return true;
        }
        const uint64_t until = std::min({deadline, terminateAt, next});
        watcher.Poll(static_cast<int>(std::min<uint64_t>(until > now ? until - now : 0, 1000)));
        return false;
    }

    Watcher watcher;
    uint64_t terminateAt = win::backend::kNoDeadline;
    bool terminated = false;

private:
    uint64_t start_;
};

// One fake saver process: the far ends of its channel, and how it has ended.
struct Peer {
    int control = -1, answers = -1;
    int endFd = -1;          // readable once it is gone, as a process's pidfd is
    uint64_t* beat = nullptr;
    bool hello = false;
    bool protectedOn = false;
    bool gone = false;
    lock::ChildEnd end;
    bool hung = false;       // stops beating and reading, as a stopped process does
    bool behind = false;     // beats but reads no input, as a process busy with its backlog
    bool ignoresTerm = false;
    bool unkillable = false;  // does not go even when killed, as a process stuck in the kernel
    int terms = 0;
    bool killed = false;
    std::vector<Event> input;
    std::vector<relay::Message> answersGot;

    ~Peer() {
        Close();
        relay::UnmapBeat(beat);
        if (endFd >= 0) close(endFd);
    }
    void Close() {
        if (control >= 0) close(control);
        if (answers >= 0) close(answers);
        control = answers = -1;
    }
    void Die(lock::ChildEnd how) {
        if (gone) return;
        gone = true;
        end = how;
        Close();
        const uint64_t one = 1;
        if (write(endFd, &one, sizeof one) < 0) {
        }
    }
    bool Send(const relay::Message& m) {
        bool wouldBlock = false;
        return control >= 0 && relay::Send(control, m, -1, &wouldBlock);
    }
    bool Send(relay::Type type, uint32_t value = 0) {
        relay::Message m;
        m.type = type;
        m.value = value;
        return Send(m);
    }
    bool Check(const std::string& text) {
        relay::Message m;
        m.type = relay::Type::Check;
        m.count = static_cast<uint32_t>(std::min(text.size(), relay::kTextBytes));
        std::memcpy(m.text, text.data(), m.count);
        return Send(m);
    }
    // The verdicts answered so far: 1 accepted, 0 not.
    std::vector<uint32_t> Verdicts() const {
        std::vector<uint32_t> v;
        for (const relay::Message& m : answersGot)
            if (m.type == relay::Type::Verdict) v.push_back(m.value);
        return v;
    }
    // What a live saver process does whenever it waits: takes what came, and beats.
    void Step() {
        if (gone || hung) return;
        relay::Message m;
        int fd = -1;
        bool wouldBlock = false;
        while (control >= 0 && !(behind && hello && beat) && relay::Receive(control, m, &fd, &wouldBlock)) {
            if (m.type == relay::Type::Hello) hello = true, protectedOn = m.count == 1;
            if (m.type == relay::Type::Beat && fd >= 0 && !beat) beat = relay::MapBeat(fd);
            if (m.type == relay::Type::Input) {
                Event ev;
                if (relay::FromWire(m.event, ev)) input.push_back(ev);
            }
            if (fd >= 0) close(fd), fd = -1;
        }
        while (answers >= 0 && relay::Receive(answers, m, nullptr, &wouldBlock)) answersGot.push_back(m);
        if (beat) __atomic_add_fetch(beat, 1, __ATOMIC_RELAXED);
    }
};

class FakeChild : public lock::Child {
public:
    explicit FakeChild(std::shared_ptr<Peer> peer) : peer_(std::move(peer)) {}
    int Fd() const override { return peer_->endFd; }
    bool Ended(lock::ChildEnd& end) override {
        if (!peer_->gone) return false;
        end = peer_->end;
        return true;
    }
    void Signal(int sig) override {
        if (sig == SIGKILL) {
            peer_->killed = true;
            if (!peer_->unkillable) peer_->Die(lock::ChildEnd{0, SIGKILL});
        } else if (sig == SIGTERM) {
            ++peer_->terms;
            if (!peer_->ignoresTerm && !peer_->hung) peer_->Die(lock::ChildEnd{0, 0});
        }
    }

private:
    std::shared_ptr<Peer> peer_;
};

// Starts fake saver processes; the test acts through the newest one.
class FakeStarter : public lock::SaverStarter {
public:
    std::unique_ptr<lock::Child> Start(int control, int answers) override {
        if (failStarts) return nullptr;
        auto peer = std::make_shared<Peer>();
        peer->control = dup(control);
        peer->answers = dup(answers);
        peer->endFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        for (int fd : {peer->control, peer->answers}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        peer->hung = startHung;
        peers.push_back(peer);
        return std::make_unique<FakeChild>(peer);
    }
    Peer& Current() { return *peers.back(); }
    std::vector<std::shared_ptr<Peer>> peers;
    bool failStarts = false;
    bool startHung = false;  // new ones do nothing at all until the test lets them
};

}  // namespace fakesaver
