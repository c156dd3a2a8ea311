// The locker's loop on the headless back end, with fake saver processes in the test's own process
// (tests/lock/fake_saver.h) on the virtual clock, and real ones where what is tested is a process.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lock/instance.h"
#include "lock/locker_loop.h"
#include "module/password/password.h"
#include "tests/lock/fake_saver.h"

namespace {

using fakesaver::Peer;
using lock::Verdict;
using T = lock::LockerTimes;
namespace relay = win::backend::relay;

constexpr const char* kPassword = "secret";

// One run: the locker, its back end and fake savers, and what the test has the newest saver do.
struct LockRun {
    fakesaver::LockerBackend backend;
    fakesaver::FakeStarter starter;
    lock::LockerOptions options;
    struct Act {
        std::function<bool(Peer&, uint64_t)> when;
        std::function<void(Peer&, uint64_t)> what;
        bool done = false;
    };
    std::vector<Act> acts;
    std::set<uint64_t> times;         // when timed acts are due: the waits end there
    std::vector<uint64_t> startedAt;  // the clock at each saver process's first step
    uint64_t endedAt = 0;
    bool unlocked = false;
    int failures = 0;

    explicit LockRun(bool protectedOn) {
        options.settings.protectedOn = protectedOn;
        char stored[kPasswordBufferSize] = {};
        std::strncpy(stored, kPassword, sizeof stored - 1);
        NormalizePassword(stored);
        std::memcpy(options.settings.stored, stored, sizeof options.settings.stored);
        options.programName = "locker-test";
    }
    // Acts once on the newest saver process at `t`, or when `when` first holds (looked at before
    // each wait).
    void At(uint64_t t, std::function<void(Peer&, uint64_t)> what) {
        times.insert(t);
        acts.push_back({[t](Peer&, uint64_t now) { return now >= t; }, std::move(what)});
    }
    void When(std::function<bool(Peer&, uint64_t)> when, std::function<void(Peer&, uint64_t)> what) {
        acts.push_back({std::move(when), std::move(what)});
    }
    // A signal to the locker at `t`.
    void TerminateAt(uint64_t t) {
        win::backend::Event ev;
        ev.type = win::backend::EventType::Terminate;
        backend.Add(ev, t);
    }
    uint64_t Step(uint64_t now) {
        for (; startedAt.size() < starter.peers.size();) startedAt.push_back(now);
        for (auto& p : starter.peers) p->Step();
        // By index: an act may add acts. What an act sends wakes the locker by itself; nothing
        // else it does is a wake-up, as for a real process.
        for (size_t i = 0; i < acts.size(); ++i) {
            if (acts[i].done || starter.peers.empty() || starter.Current().gone) continue;
            if (acts[i].when(starter.Current(), now)) {
                acts[i].done = true;
                const auto what = acts[i].what;
                what(starter.Current(), now);
                for (auto& p : starter.peers) p->Step();
            }
        }
        auto it = times.upper_bound(now);
        return it == times.end() ? win::backend::kNoDeadline : *it;
    }
    int Go() {
        lock::Locker locker(backend, options, starter);
        std::string error;
        EXPECT_TRUE(locker.Cover(error)) << error;
        backend.beforeWait = [this](uint64_t now) { return Step(now); };
        const int code = locker.Run();
        endedAt = backend.Now();
        unlocked = locker.Unlocked();
        failures = locker.Failures();
        backend.beforeWait = nullptr;
        return code;
    }
    Peer& Saver(size_t i) { return *starter.peers.at(i); }
};

// A saver process that has joined and has no verdict outstanding.
bool Joined(Peer& p, uint64_t) { return p.hello && p.beat; }
// The number of verdicts it has had.
std::function<bool(Peer&, uint64_t)> Verdicts(size_t n) {
    return [n](Peer& p, uint64_t) { return p.Verdicts().size() >= n; };
}

TEST(Locker, EndsOnlyAsTheRulesAllow) {
    struct Case {
        const char* what;
        bool protectedOn, endsByTicks, rightPassword;
        bool ends;  // the saver process's End ends the run
    } cases[] = {
        {"without protection, any End", false, false, false, true},
        {"under protection, an End without a verdict", true, false, false, false},
        {"under protection, an End after --ticks", true, true, false, true},
        {"under protection, an End after an accepted text", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockRun run(c.protectedOn);
        run.options.endsByTicks = c.endsByTicks;
        bool endSent = false;
        auto end = [&](Peer& p, uint64_t) {
            p.Send(relay::Type::End, 7);
            endSent = true;
            p.Die(lock::ChildEnd{0, 0});
        };
        if (c.rightPassword) {
            run.When(Joined, [](Peer& p, uint64_t) { p.Check(kPassword); });
            run.When(Verdicts(1), end);
        } else {
            run.At(500, end);
        }
        run.TerminateAt(20000);
        const int code = run.Go();
        ASSERT_TRUE(endSent);
        if (c.ends) {
            EXPECT_EQ(code, 7);
            EXPECT_LT(run.endedAt, 1000u);
            EXPECT_EQ(run.starter.peers.size(), 1u);
        } else {
            EXPECT_EQ(code, 0) << "ended by the signal";
            EXPECT_GE(run.endedAt, 20000u) << "the End did nothing";
            EXPECT_EQ(run.starter.peers.size(), 2u) << "the saver process that ended is replaced";
            EXPECT_FALSE(run.unlocked);
        }
    }
}

// Wrong texts one after another: each verdict comes when the delay after the last wrong one
// allows, and only the right text unlocks.
TEST(Locker, VerdictsWaitForTheDelayAfterWrongTexts) {
    LockRun run(true);
    std::vector<uint64_t> answered;
    const std::vector<std::string> texts = {"wrong", "nope", "Secret!", "", "secre", "secretx", "x", kPassword};
    for (size_t i = 0; i < texts.size(); ++i) {
        run.When(i == 0 ? std::function<bool(Peer&, uint64_t)>(Joined) : Verdicts(i),
                 [&, i](Peer& p, uint64_t now) {
                     if (i > 0) answered.push_back(now);
                     p.Check(texts[i]);
                 });
    }
    run.When(Verdicts(texts.size()), [&](Peer& p, uint64_t now) {
        answered.push_back(now);
        p.Send(relay::Type::End, 0);
        p.Die(lock::ChildEnd{});
    });
    run.TerminateAt(100000);
    EXPECT_EQ(run.Go(), 0);
    EXPECT_TRUE(run.unlocked);
    EXPECT_EQ(run.Saver(0).Verdicts(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
    // 2 s after each of the first five failures, 4 s after the sixth and seventh.
    ASSERT_EQ(answered.size(), texts.size());
    const uint64_t first = answered[0];
    const std::vector<uint64_t> after = {0, 2000, 4000, 6000, 8000, 10000, 14000, 18000};
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(answered[i] - first, after[i]) << "verdict " << i;
    EXPECT_EQ(run.failures, 7);
    EXPECT_LT(run.endedAt, 100000u);
}

// While a verdict is held for its delay the locker goes on with everything else.
TEST(Locker, ServesEverythingWhileAVerdictIsHeld) {
    // Input typed meanwhile waits in the locker's bounded queue, and reaches the saver process
    // after the verdict, none lost.
    {
        LockRun run(true);
        run.When(Joined, [](Peer& p, uint64_t) { p.Check("wrong"); });
        run.When(Verdicts(1), [](Peer& p, uint64_t) { p.Check("again"); });
        win::backend::Event key;
        key.type = win::backend::EventType::Char;
        key.ch = 'k';
        size_t inputAtVerdict = 99;
        uint64_t verdictAt = 0, inputAt = 0;
        run.When(Verdicts(2), [&](Peer&, uint64_t now) { verdictAt = now; });
        run.At(1900, [&](Peer& p, uint64_t) { inputAtVerdict = p.input.size(); });
        run.When([](Peer& p, uint64_t) { return p.input.size() >= 5; }, [&](Peer&, uint64_t now) { inputAt = now; });
        run.At(100, [&](Peer&, uint64_t now) {
            for (uint64_t t = 1; t <= 5; ++t) run.backend.Add(key, now + 100 * t);
        });
        run.TerminateAt(10000);
        run.Go();
        ASSERT_EQ(run.Saver(0).Verdicts().size(), 2u);
        EXPECT_EQ(verdictAt, 2000u);
        EXPECT_EQ(inputAtVerdict, 0u) << "no input while the saver process waits for its verdict";
        EXPECT_EQ(run.Saver(0).input.size(), 5u) << "the keys typed during the delay came after it";
        EXPECT_EQ(inputAt, verdictAt) << "at once after it";
    }
    // A saver process that hangs while it waits for its verdict is replaced within the heartbeat's
    // time, and its successor's check still waits for the delay: the count is the locker's.
    {
        LockRun run(true);
        uint64_t hungAt = 0, checkedAgainAt = 0, answeredAt = 0;
        run.When(Joined, [](Peer& p, uint64_t) { p.Check("wrong"); });
        run.When(Verdicts(1), [&](Peer& p, uint64_t now) {
            p.Check("again");
            p.hung = true;
            hungAt = now;
        });
        run.When([&](Peer& p, uint64_t) { return &p != &run.Saver(0) && Joined(p, 0); },
                 [&](Peer& p, uint64_t now) {
                     checkedAgainAt = now;
                     p.Check("third");
                 });
        run.When([&](Peer& p, uint64_t) { return &p != &run.Saver(0) && !p.Verdicts().empty(); },
                 [&](Peer&, uint64_t now) { answeredAt = now; });
        run.TerminateAt(30000);
        run.Go();
        ASSERT_GE(run.starter.peers.size(), 2u);
        EXPECT_TRUE(run.Saver(0).killed);
        EXPECT_EQ(run.Saver(0).Verdicts().size(), 1u) << "no verdict for a process that hung";
        EXPECT_LE(run.startedAt[1] - hungAt, 3000u) << "replaced within 3 s of its last beat";
        ASSERT_GT(answeredAt, 0u);
        EXPECT_GE(answeredAt, hungAt + 2000) << "the held check counted, the next one waits for it";
        EXPECT_GE(answeredAt, checkedAgainAt);
        EXPECT_EQ(run.failures, 3);
    }
    // A signal to the locker during the delay ends the run at once when the saver process goes.
    {
        LockRun run(true);
        run.When(Joined, [](Peer& p, uint64_t) { p.Check("wrong"); });
        run.When(Verdicts(1), [](Peer& p, uint64_t) { p.Check("again"); });
        run.TerminateAt(1000);
        EXPECT_EQ(run.Go(), 0);
        EXPECT_EQ(run.endedAt, 1000u);
        EXPECT_EQ(run.Saver(0).terms, 1);
        EXPECT_FALSE(run.unlocked);
    }
}

TEST(Locker, ReplacesACrashedSaverProcessAndPacesQuickDeaths) {
    LockRun run(true);
    // Each saver process crashes 10 ms after it joins, seven times.
    for (int i = 0; i < 7; ++i)
        run.When([i, &run](Peer& p, uint64_t) { return run.starter.peers.size() == static_cast<size_t>(i + 1) && Joined(p, 0); },
                 [&run](Peer&, uint64_t now) {
                     run.At(now + 10, [](Peer& p, uint64_t) { p.Die(lock::ChildEnd{0, SIGSEGV}); });
                 });
    // The eighth gets the right password.
    run.When([&](Peer& p, uint64_t) { return run.starter.peers.size() == 8 && Joined(p, 0); },
             [](Peer& p, uint64_t) { p.Check(kPassword); });
    run.When([&](Peer& p, uint64_t) { return run.starter.peers.size() == 8 && !p.Verdicts().empty(); },
             [](Peer& p, uint64_t) {
                 p.Send(relay::Type::End, 0);
                 p.Die(lock::ChildEnd{});
             });
    run.TerminateAt(60000);
    EXPECT_EQ(run.Go(), 0);
    EXPECT_TRUE(run.unlocked);
    ASSERT_EQ(run.startedAt.size(), 8u);
    // Three quick deaths are restarted at once, then one a second.
    for (size_t i = 1; i < run.startedAt.size(); ++i) {
        const uint64_t gap = run.startedAt[i] - run.startedAt[i - 1];
        if (i <= 3) EXPECT_EQ(gap, 10u) << i;
        else EXPECT_EQ(gap, 10 + T::kRestartPauseMs) << i;
    }
    // The screen was blanked for the successors.
    const win::backend::Surface& s = run.backend.Screen();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) ASSERT_EQ(s.row(y)[x], 0u) << x << "," << y;
}

TEST(Locker, KeepsInputTypedWhileASaverProcessIsReplacedForTheNextOne) {
    // Keys typed while a verdict is held wait in the locker; the saver process then dies before
    // its verdict: they go to its successor, in order, with the keys typed before it has joined.
    LockRun run(true);
    run.When([&run](Peer& p, uint64_t) { return run.starter.peers.size() == 1 && Joined(p, 0); },
             [](Peer& p, uint64_t) { p.Check("wrong"); });
    run.When([&run](Peer& p, uint64_t) { return run.starter.peers.size() == 1 && Verdicts(1)(p, 0); },
             [](Peer& p, uint64_t) { p.Check("again"); });
    win::backend::Event key;
    key.type = win::backend::EventType::Char;
    run.At(100, [&run, key](Peer&, uint64_t now) mutable {
        for (char c : {'x', 'y', 'z'}) key.ch = static_cast<uint8_t>(c), run.backend.Add(key, now + 100);
    });
    run.At(1000, [](Peer& p, uint64_t) { p.Die(lock::ChildEnd{0, SIGSEGV}); });
    run.TerminateAt(20000);
    run.Go();
    ASSERT_GE(run.starter.peers.size(), 2u);
    EXPECT_TRUE(run.Saver(0).input.empty()) << "it only waited for its verdict";
    std::string second;
    for (const auto& ev : run.Saver(1).input) second += static_cast<char>(ev.ch);
    EXPECT_EQ(second, "xyz") << "what it never got reaches its successor, in order";
}

TEST(Locker, KeepsTheLatestInputForASaverProcessThatIsBehind) {
    // A storm arrives while the saver process reads nothing (it beats, so it is no hang): runs of
    // three moves, each followed by a key numbered in typing order. Once its socket is full the
    // locker's queue coalesces the moves and, beyond its room, lets the oldest input go.
    constexpr int kKeys = 3000;
    LockRun run(true);
    run.When(Joined, [](Peer& p, uint64_t) { p.behind = true; });
    run.At(100, [&run](Peer&, uint64_t now) {
        for (int i = 0; i < kKeys; ++i) {
            win::backend::Event ev;
            ev.type = win::backend::EventType::PointerMove;
            for (int16_t step = 1; step <= 3; ++step) {
                ev.x = static_cast<int16_t>(i % 60), ev.y = step;
                run.backend.Add(ev, now + 1);
            }
            win::backend::Event key;
            key.type = win::backend::EventType::KeyDown;
            key.vk = static_cast<uint16_t>(i + 1);
            run.backend.Add(key, now + 1);
        }
    });
    int wakesWhileBehind = 0;
    run.At(3000, [&](Peer& p, uint64_t) { p.behind = false, wakesWhileBehind = run.backend.waits; });
    run.TerminateAt(6000);
    run.Go();
    ASSERT_EQ(run.starter.peers.size(), 1u);
    // Each event is a wake-up; beside them, the full socket is looked at less and less often,
    // not once a millisecond through the 2.9 s it stays full.
    EXPECT_LT(wakesWhileBehind, 4 * kKeys + 300);
    const std::vector<win::backend::Event>& got = run.Saver(0).input;
    // The queue's 512 events come last, after what the socket held.
    ASSERT_GT(got.size(), 512u);
    ASSERT_LT(got.size(), static_cast<size_t>(4 * kKeys)) << "a storm beyond the room loses input";
    std::vector<int> keys;
    for (const auto& ev : got)
        if (ev.type == win::backend::EventType::KeyDown) keys.push_back(ev.vk);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()) && std::adjacent_find(keys.begin(), keys.end()) == keys.end())
        << "keys in the order typed, none twice";
    // What was typed last arrives whole: every key of the last 400.
    ASSERT_GE(keys.size(), 400u);
    for (int i = 0; i < 400; ++i) EXPECT_EQ(keys[keys.size() - 400 + i], kKeys - 399 + i);
    // In the queue's part no two moves follow each other, and each is its run's latest position.
    for (size_t i = got.size() - 512; i < got.size(); ++i) {
        if (got[i].type != win::backend::EventType::PointerMove) continue;
        EXPECT_EQ(got[i].y, 3) << "event " << i;
        if (i + 1 < got.size()) {
            EXPECT_NE(got[i + 1].type, win::backend::EventType::PointerMove) << "event " << i;
        }
    }
}

TEST(Locker, ReplacesAHungSaverProcessWithinTheHeartbeatsTime) {
    // Hung with nothing else to wake the locker, hung under a stream of input, and hung right
    // after its first beat, while the locker still allows for its start-up.
    enum Kind { kQuiet, kBusy, kAtStart };
    for (Kind kind : {kQuiet, kBusy, kAtStart}) {
        const bool busy = kind == kBusy;
        SCOPED_TRACE(kind == kBusy ? "input arrives meanwhile" : kind == kQuiet ? "nothing else wakes the locker" : "at its start");
        LockRun run(true);
        uint64_t lastBeat = 0;
        auto hang = [&](Peer& p, uint64_t now) {
            p.hung = true;
            lastBeat = now;
        };
        if (kind == kAtStart) {
            // Slow to start: its first and only beat comes 2 s after its start, with nothing
            // else to wake the locker.
            run.starter.startHung = true;
            run.At(2000, [&](Peer& p, uint64_t now) {
                p.hung = false;
                p.Step();
                hang(p, now);
                run.starter.startHung = false;
            });
        } else {
            run.At(5000, hang);
        }
        if (busy)
            for (uint64_t t = 0; t < 20000; t += 7) {
                win::backend::Event ev;
                ev.type = win::backend::EventType::PointerMove;
                ev.x = static_cast<int16_t>(t % 60), ev.y = 3;
                run.backend.Add(ev, t);
            }
        run.TerminateAt(20000);
        run.Go();
        ASSERT_GE(run.startedAt.size(), 2u);
        EXPECT_TRUE(run.Saver(0).killed);
        EXPECT_GE(run.startedAt[1], lastBeat + T::kHangMs);
        EXPECT_LE(run.startedAt[1], lastBeat + 2 * T::kHangMs) << "within 3 s of its last beat";
        EXPECT_EQ(run.startedAt.size(), 2u) << "the successor beats and stays";
    }
}

// The heartbeat is looked at on the wake-ups the locker has anyway: with input arriving often
// it needs no wake-up of its own; with none, one per hang time.
TEST(Locker, LooksAtTheHeartbeatOnWakeUpsItHasAnyway) {
    for (bool busy : {false, true}) {
        LockRun run(false);
        uint64_t events = 0;
        if (busy)
            for (uint64_t t = 0; t < 30000; t += 100, ++events) {
                win::backend::Event ev;
                ev.type = win::backend::EventType::PointerMove;
                ev.x = static_cast<int16_t>(t % 60);
                run.backend.Add(ev, t);
            }
        run.TerminateAt(30000);
        run.Go();
        // Each event is one wake-up; the rest are the locker's own.
        ASSERT_GE(static_cast<uint64_t>(run.backend.waits), events);
        const uint64_t own = static_cast<uint64_t>(run.backend.waits) - events;
        if (busy) EXPECT_LE(own, 3u) << "no periodic wake-up beside the events";
        else EXPECT_LE(own, 30000 / T::kHangMs + 3) << "one wake-up per hang time";
        EXPECT_EQ(run.startedAt.size(), 1u);
    }
}

TEST(Locker, GivesAnEndedSaverProcessItsGraceThenKillsIt) {
    struct Case {
        const char* what;
        bool viaSignal;      // the run ends by a signal to the locker, not the saver's End
        bool unkillable;     // the process does not go even when killed
    } cases[] = {
        {"End, then stopped at its exit", false, false},
        {"a signal to the locker, the saver process ignoring SIGTERM", true, false},
        {"a signal to the locker, the saver process not going when killed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockRun run(false);
        run.When(Joined, [&](Peer& p, uint64_t) {
            p.ignoresTerm = true;
            p.unkillable = c.unkillable;
        });
        if (!c.viaSignal)
            run.At(1000, [&](Peer& p, uint64_t) {
                p.Send(relay::Type::End, 4);
                p.hung = true;
            });
        if (c.viaSignal) run.TerminateAt(1000);
        const int code = run.Go();
        EXPECT_EQ(code, c.viaSignal ? 0 : 4);
        EXPECT_TRUE(run.Saver(0).killed);
        const uint64_t within = 1000 + T::kEndGraceMs + (c.unkillable ? T::kKilledGoneMs : 0);
        EXPECT_GE(run.endedAt, 1000 + T::kEndGraceMs);
        EXPECT_LE(run.endedAt, within);
        EXPECT_EQ(run.starter.peers.size(), 1u);
    }
}

// A checker of the test's: its verdict comes at once, later through a pipe, or never.
class ScriptedChecker : public lock::Checker {
public:
    enum class Mode { Failed, Later, Never };
    ScriptedChecker(Mode mode, int* writeEnd, int* cancels) : mode_(mode), writeEnd_(writeEnd), cancels_(cancels) {}
    ~ScriptedChecker() override { Close(); }
    void Start(const char* text, size_t length) override {
        text_.assign(text, length);
        Close();
        if (mode_ == Mode::Failed) return;
        int p[2];
        if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_ = p[0];
        *writeEnd_ = p[1];
    }
    int Fd() const override { return read_; }
    Verdict Collect() override {
        if (mode_ == Mode::Failed) return Verdict{Verdict::State::Failed, "no verdict"};
        char c = 0;
        if (read(read_, &c, 1) != 1) return Verdict{};
        return Verdict{text_ == kPassword ? Verdict::State::Accepted : Verdict::State::Refused, {}};
    }
    void Cancel() override {
        ++*cancels_;
        Close();
    }

private:
    void Close() {
        if (read_ >= 0) close(read_);
        if (*writeEnd_ >= 0) close(*writeEnd_);
        read_ = *writeEnd_ = -1;
    }
    Mode mode_;
    int* writeEnd_;
    int* cancels_;
    int read_ = -1;
    std::string text_;
};

TEST(Locker, TakesVerdictsFromItsChecker) {
    struct Case {
        const char* what;
        ScriptedChecker::Mode mode;
        const char* text;
        uint64_t answerAfter;  // after the check, when the verdict reaches the saver process
        uint32_t verdict;
        int failures;
    } cases[] = {
        {"a check that fails is answered as wrong and counts", ScriptedChecker::Mode::Failed, kPassword, 0, 0, 1},
        {"a verdict that comes later is answered when it comes", ScriptedChecker::Mode::Later, kPassword, 700, 1, 0},
        {"a wrong one that comes later", ScriptedChecker::Mode::Later, "wrong", 700, 0, 1},
        {"a checker that never answers has failed at its limit", ScriptedChecker::Mode::Never, kPassword,
         T::kCheckLimitMs, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockRun run(true);
        int writeEnd = -1;
        int cancels = 0;
        run.options.makeChecker = [&]() -> std::unique_ptr<lock::Checker> {
            return std::make_unique<ScriptedChecker>(c.mode, &writeEnd, &cancels);
        };
        uint64_t checkedAt = 0, answeredAt = 0;
        run.At(100, [&](Peer& p, uint64_t now) {
            checkedAt = now;
            p.Check(c.text);
            if (c.mode == ScriptedChecker::Mode::Later) run.times.insert(now + 700);
        });
        run.At(800, [&](Peer&, uint64_t) {
            if (c.mode == ScriptedChecker::Mode::Later && writeEnd >= 0 && write(writeEnd, "v", 1) != 1) ADD_FAILURE();
        });
        run.When(Verdicts(1), [&](Peer&, uint64_t now) { answeredAt = now; });
        run.TerminateAt(60000);
        run.Go();
        EXPECT_EQ(run.Saver(0).Verdicts(), std::vector<uint32_t>{c.verdict});
        EXPECT_EQ(answeredAt - checkedAt, c.answerAfter);
        EXPECT_EQ(run.failures, c.failures);
        EXPECT_EQ(run.unlocked, c.verdict == 1);
        EXPECT_EQ(cancels, c.mode == ScriptedChecker::Mode::Never ? 1 : 0);
    }
}

TEST(Locker, RefusesAChecklessOrMisbehavingSaverProcess) {
    // A checker factory that makes nothing: every check fails, nothing unlocks.
    {
        LockRun run(true);
        run.options.makeChecker = [] { return std::unique_ptr<lock::Checker>(); };
        run.When(Joined, [](Peer& p, uint64_t) { p.Check(kPassword); });
        run.When(Verdicts(1), [](Peer& p, uint64_t) { p.Send(relay::Type::End, 0); });
        run.TerminateAt(10000);
        run.Go();
        EXPECT_EQ(run.Saver(0).Verdicts(), std::vector<uint32_t>{0});
        EXPECT_FALSE(run.unlocked);
        EXPECT_GE(run.endedAt, 10000u);
    }
    // A second text before the first one's verdict, a message only the locker sends, a text with
    // a zero byte in it: each is a saver process gone wrong, or a wrong text, never an unlock.
    struct Case {
        const char* what;
        std::function<void(Peer&)> send;
        size_t starts;
    } cases[] = {
        {"two checks at once", [](Peer& p) { p.Check("wrong"), p.Check(kPassword); }, 2},
        {"a Hello from the saver process", [](Peer& p) { p.Send(relay::Type::Hello); }, 2},
        {"a Verdict from the saver process", [](Peer& p) { p.Send(relay::Type::Verdict, 1); }, 2},
        {"a text cut by a zero byte", [](Peer& p) { p.Check(std::string(kPassword) + std::string(1, '\0') + "x"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockRun run(true);
        run.When(Joined, [&](Peer& p, uint64_t) { c.send(p); });
        run.At(5000, [](Peer& p, uint64_t) { p.Send(relay::Type::End, 0); });
        run.TerminateAt(10000);
        EXPECT_EQ(run.Go(), 0);
        EXPECT_FALSE(run.unlocked);
        EXPECT_GE(run.endedAt, 10000u);
        EXPECT_EQ(run.starter.peers.size(), c.starts);
        for (auto& p : run.starter.peers)
            for (uint32_t v : p->Verdicts()) EXPECT_EQ(v, 0u);
    }
}

// Real processes: what crosses into a saver process, and one that stops at its exit.
TEST(LockerProcess, TheSaverProcessGetsOnlyItsDescriptors) {
    // Run from its path, and from a descriptor of its file (which does not cross either).
    for (bool byDescriptor : {false, true}) {
        SCOPED_TRACE(byDescriptor ? "from a descriptor" : "from its path");
        // Left open to us without close-on-exec, as a careless caller would.
        const int inherited = open("/dev/null", O_RDONLY);
        ASSERT_GE(inherited, 0);
        const int high = dup2(inherited, 251);
        ASSERT_EQ(high, 251);
        const int file = byDescriptor ? open(KORVANE_FAKE_SAVER, O_PATH | O_CLOEXEC) : -1;
        char folder[] = "/tmp/korvane-fds-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string list = std::string(folder) + "/fds";
        fakesaver::RealTimeBackend backend;
        lock::LockerOptions options;
        options.programName = "locker-test";
        lock::ExecStarter starter(lock::Program{byDescriptor ? "" : KORVANE_FAKE_SAVER, file},
                                  {"fake-saver", "fds", list}, "KORVANE_LOCK_FD");
        lock::Locker locker(backend, options, starter);
        std::string error;
        ASSERT_TRUE(locker.Cover(error)) << error;
        backend.terminateAt = 20000;
        EXPECT_EQ(locker.Run(), 0);
        EXPECT_LT(backend.Now(), 20000u) << "ended by the saver process's End";
        close(inherited), close(high);
        if (file >= 0) close(file);
        std::ifstream in(list);
        std::set<int> fds;
        for (int fd; in >> fd;) fds.insert(fd);
        EXPECT_EQ(fds, (std::set<int>{0, 1, 2, 3, 4})) << "only the standard three and the channel";
        unlink(list.c_str());
        rmdir(folder);
    }
}

// The display's claim is answered while a verdict is held, on the real clock: an asker that gives
// up after 1 s gets its answer within the 2 s delay.
TEST(LockerProcess, AnswersTheClaimWhileAVerdictIsHeld) {
    char folder[] = "/tmp/korvane-claim-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string key = "x11 :97.0";
    lock::DisplayClaim held = lock::DisplayClaim::Take(folder, key);
    ASSERT_EQ(held.outcome(), lock::DisplayClaim::Outcome::Held) << held.note();
    LockRun setup(true);  // for its options
    setup.options.claim = &held;
    fakesaver::RealTimeBackend backend;
    fakesaver::FakeStarter starter;
    std::atomic<bool> answered{false};
    std::atomic<int> outcome{-1};
    std::thread asker;
    enum { kJoining, kFirstSent, kSecondSent, kAsked, kDone } stage = kJoining;
    uint64_t secondCheckAt = 0;
    bool answeredBeforeVerdict = false;
    backend.beforeWait = [&](uint64_t now) -> uint64_t {
        if (starter.peers.empty()) return win::backend::kNoDeadline;
        Peer& p = starter.Current();
        p.Step();
        const size_t verdicts = p.Verdicts().size();
        if (stage == kJoining && Joined(p, now)) {
            p.Check("wrong");  // its verdict comes at once
            stage = kFirstSent;
        } else if (stage == kFirstSent && verdicts == 1) {
            p.Check("again");  // this one's waits 2 s
            secondCheckAt = now;
            stage = kSecondSent;
        } else if (stage == kSecondSent && now >= secondCheckAt + 300) {
            asker = std::thread([&] {
                outcome = static_cast<int>(lock::DisplayClaim::Take(folder, key, 1000).outcome());
                answered = true;
            });
            stage = kAsked;
        } else if (stage == kAsked && verdicts == 2) {
            answeredBeforeVerdict = answered;
            backend.terminateAt = now;
            stage = kDone;
        }
        // A run gone wrong ends all the same.
        if (now > 20000) backend.terminateAt = now;
        return now + 50;
    };
    lock::Locker locker(backend, setup.options, starter);
    std::string error;
    ASSERT_TRUE(locker.Cover(error)) << error;
    EXPECT_EQ(locker.Run(), 0);
    if (asker.joinable()) asker.join();
    EXPECT_EQ(outcome, static_cast<int>(lock::DisplayClaim::Outcome::Covered)) << "the locker answered";
    EXPECT_TRUE(answeredBeforeVerdict) << "while the verdict was held";
    EXPECT_EQ(locker.Failures(), 2);
    held = lock::DisplayClaim();
    std::filesystem::remove_all(folder);
}

TEST(LockerProcess, AProcessStoppedAtItsExitIsKilledWithinTheGrace) {
    fakesaver::RealTimeBackend backend;
    lock::LockerOptions options;
    options.programName = "locker-test";
    struct Case {
        const char* mode;
        uint64_t terminateAt;
    } cases[] = {{"end-stop", win::backend::kNoDeadline}, {"term-ignore", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fakesaver::RealTimeBackend backend;
        backend.terminateAt = c.terminateAt;
        lock::ExecStarter starter(lock::Program{KORVANE_FAKE_SAVER, -1}, {"fake-saver", c.mode}, "KORVANE_LOCK_FD");
        lock::Locker locker(backend, options, starter);
        std::string error;
        ASSERT_TRUE(locker.Cover(error)) << error;
        const uint64_t start = backend.Now();
        EXPECT_EQ(locker.Run(), 0);
        const uint64_t took = backend.Now() - start;
        EXPECT_GE(took, T::kEndGraceMs);
        // The grace, and the time a loaded machine takes to start a sanitized process.
        EXPECT_LT(took, T::kEndGraceMs + 3000) << "ended within the grace, not waiting for the process";
        EXPECT_EQ(locker.Starts(), 1);
    }
}

}  // namespace
