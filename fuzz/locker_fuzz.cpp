// The locker's side of the channel against a saver process gone hostile: the input is a script of
// what the saver process sends (any message, well-formed or not, a right or a wrong text, End),
// when it closes its sockets, stalls, dies or comes back, and what input and signals the locker
// gets meanwhile, all on the virtual clock. Whatever comes, the run ends (no crash, no endless
// loop, within its deadlines), and under protection it never ends by the saver process's word
// unless the checker accepted a text.
#include <dirent.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lock/locker_loop.h"
#include "lock/password_checker.h"
#include "module/password/password.h"
#include "tests/lock/fake_saver.h"

namespace {

namespace relay = win::backend::relay;
using fakesaver::Peer;
using T = lock::LockerTimes;

constexpr const char* kPassword = "letmein";
// A locker that waits this often without ending has lost its way.
constexpr int kMostWaits = 200000;

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
        return w;
    }
    void Fill(void* out, size_t size) {
        const size_t k = std::min(size, n);
        if (k) std::memcpy(out, p, k);
        p += k, n -= k;
    }
};

// Counts what the shared password's checker accepts.
class CountingChecker : public lock::Checker {
public:
    CountingChecker(const char* stored, int* accepted) : inner_(stored), accepted_(accepted) {}
    void Start(const char* text, size_t length) override { inner_.Start(text, length); }
    int Fd() const override { return inner_.Fd(); }
    lock::Verdict Collect() override {
        lock::Verdict v = inner_.Collect();
        if (v.state == lock::Verdict::State::Accepted) ++*accepted_;
        return v;
    }
    void Cancel() override { inner_.Cancel(); }

private:
    lock::PasswordChecker inner_;
    int* accepted_;
};

// Open descriptors, to find any that a run leaves behind.
int OpenFds() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++count;
        closedir(d);
    }
    return count;
}

struct Op {
    uint64_t at;
    uint8_t kind;
    std::vector<uint8_t> data;
};

void Do(const Op& op, Peer& p) {
    Bytes b{op.data.data(), op.data.size()};
    switch (op.kind % 12) {
        case 0: {  // any message at all
            relay::Message m;
            b.Fill(&m, sizeof m);
            p.Send(m);
            break;
        }
        case 1: {  // a typed text: the password, or bytes
            const uint8_t how = b.Byte();
            std::string text;
            if (how % 3 == 0) text = kPassword;
            else text.assign(reinterpret_cast<const char*>(b.p), std::min<size_t>(b.n, relay::kTextBytes));
            if (how % 5 == 1) text = "LetMeIn";
            p.Check(text);
            break;
        }
        case 2:
            p.Send(relay::Type::End, b.Word());
            break;
        case 3: {  // damage anywhere
            relay::Message m;
            m.type = relay::Type::Damage;
            m.count = b.Byte() % (relay::kRectsPerMessage + 1);
            b.Fill(m.rects, sizeof m.rects);
            m.value = b.Byte() & 1;
            p.Send(m);
            break;
        }
        case 4:  // a short, malformed packet
            if (p.control >= 0) {
                uint8_t junk[16];
                b.Fill(junk, sizeof junk);
                if (send(p.control, junk, 1 + b.Byte() % sizeof junk, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
                }
            }
            break;
        case 5:  // hangs up its control socket, and lives on
            if (p.control >= 0) shutdown(p.control, SHUT_RDWR);
            break;
        case 6:
            p.hung = true;
            break;
        case 7:
            p.hung = false;
            break;
        case 8:
            p.Die(lock::ChildEnd{b.Byte() % 4, b.Byte() % 2 ? 11 : 0});
            break;
        case 9:
            p.ignoresTerm = b.Byte() & 1;
            p.unkillable = b.Byte() % 8 == 0;
            break;
        case 10:  // pointer and warp requests
            p.Send(b.Byte() & 1 ? relay::Type::Pointer : relay::Type::Warp, b.Word());
            break;
        default:  // the wrong kind of message in the right size
            p.Send(static_cast<relay::Type>(static_cast<uint32_t>(relay::Type::Hello) + b.Byte() % 12), b.Word());
            break;
    }
}

void RunOne(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fdsBefore = OpenFds();
    RunOne(data, size);
    // Nothing of the run stays open.
    if (OpenFds() != fdsBefore) std::abort();
    return 0;
}

namespace {

void RunOne(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const uint8_t flags = in.Byte();
    fakesaver::LockerBackend backend;
    fakesaver::FakeStarter starter;
    lock::LockerOptions options;
    options.settings.protectedOn = (flags & 1) == 0;
    char stored[kPasswordBufferSize] = {};
    std::strncpy(stored, kPassword, sizeof stored - 1);
    NormalizePassword(stored);
    std::memcpy(options.settings.stored, stored, sizeof options.settings.stored);
    options.programName = "fuzz-locker";
    int accepted = 0;
    options.makeChecker = [&] { return std::make_unique<CountingChecker>(options.settings.stored, &accepted); };

    // The script: what the saver process does, and input and signals to the locker.
    std::vector<Op> ops;
    uint64_t at = 0;
    bool signalled = false;
    uint64_t signalAt = 0;
    while (in.n > 0 && ops.size() < 256) {
        const uint8_t kind = in.Byte();
        const uint8_t delay = in.Byte();
        at += delay < 200 ? delay : static_cast<uint64_t>(delay - 199) * 500;  // up to 28 s apart
        const size_t length = std::min<size_t>(in.Byte() % 80, in.n);
        Op op{at, kind, std::vector<uint8_t>(in.p, in.p + length)};
        in.p += length, in.n -= length;
        if (kind >= 0xF0) {  // the locker's own input
            win::backend::Event ev;
            ev.type = kind == 0xFF ? win::backend::EventType::Terminate
                                   : static_cast<win::backend::EventType>(kind % 7);
            ev.ch = static_cast<uint8_t>(length), ev.x = static_cast<int16_t>(length);
            if (ev.type == win::backend::EventType::Terminate && !signalled) signalled = true, signalAt = at;
            backend.Add(ev, at);
        } else {
            ops.push_back(std::move(op));
        }
    }
    // A signal in the end, if nothing else ended the run.
    const uint64_t lastAt = at + 1000;
    win::backend::Event term;
    term.type = win::backend::EventType::Terminate;
    backend.Add(term, lastAt);
    if (!signalled) signalAt = lastAt;

    size_t next = 0;
    backend.beforeWait = [&](uint64_t now) {
        if (backend.waits > kMostWaits) std::abort();  // the loop does not end
        for (auto& p : starter.peers) p->Step();
        for (; next < ops.size() && ops[next].at <= now; ++next)
            if (!starter.peers.empty()) Do(ops[next], starter.Current());
        for (auto& p : starter.peers) p->Step();
        return next < ops.size() ? ops[next].at : win::backend::kNoDeadline;
    };
    lock::Locker locker(backend, options, starter);
    std::string error;
    if (!locker.Cover(error)) std::abort();
    const int code = locker.Run();
    (void)code;
    const uint64_t endedAt = backend.Now();
    backend.beforeWait = nullptr;

    // Never an unlock without an accepted text.
    if (locker.Unlocked() && accepted == 0) std::abort();
    // Under protection the run ends by a signal, or by an accepted text.
    if (options.settings.protectedOn && !options.endsByTicks && endedAt < signalAt && !locker.Unlocked()) std::abort();
    // A signal ends it within the grace (and the short wait for a process that will not go).
    if (endedAt > signalAt + T::kEndGraceMs + T::kKilledGoneMs) std::abort();
}

}  // namespace
