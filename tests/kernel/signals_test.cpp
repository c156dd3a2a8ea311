// The signal pipe: a signal becomes one readable wake-up that is taken once, and the headless
// back end's next wait reports it as the end of the run. The tests raise real signals at the
// process, which a missing handler would end, and install handlers of the process: each runs in
// a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/backend/headless/headless.h"
#include "platform/kernel/signals.h"

namespace win::backend {
namespace {

TEST(SignalsOwnProcess, EachOfTheThreeIsTakenOnce) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        signals::Install();
        ASSERT_GE(signals::Fd(), 0);
        EXPECT_FALSE(signals::Take());
        EXPECT_FALSE(signals::Received());
        EXPECT_FALSE(signals::Pending());
        raise(sig);
        raise(sig);
        EXPECT_TRUE(signals::Received());
        EXPECT_TRUE(signals::Pending());
        EXPECT_TRUE(signals::Take()) << "the process lives on: the handler caught it";
        EXPECT_FALSE(signals::Pending());
        EXPECT_FALSE(signals::Take()) << "both wake-ups were drained";
        char byte;
        EXPECT_EQ(read(signals::Fd(), &byte, 1), -1) << "nothing is left in the pipe for poll to see";
        signals::Remove();
        EXPECT_EQ(signals::Fd(), -1);
    }
}

TEST(SignalsOwnProcess, AThreadThatBlocksThemLeavesThemForLater) {
    signals::Install();
    {
        const signals::BlockedHere blocked;
        raise(SIGTERM);
        EXPECT_FALSE(signals::Pending()) << "blocked here: the handler has not run";
    }
    EXPECT_TRUE(signals::Pending()) << "delivered once the mask is back";
    EXPECT_TRUE(signals::Take());
    signals::Remove();
}

TEST(SignalsOwnProcess, RemovePutsBackWhatInstallFound) {
    // As under nohup, or a shell's background job: the program must not leave them fatal.
    const auto previous = signal(SIGHUP, SIG_IGN);
    signals::Install();
    signals::Remove();
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    signal(SIGHUP, previous);
}

TEST(SignalsOwnProcess, WithoutThePipeNothingIsTaken) {
    EXPECT_EQ(signals::Fd(), -1);
    EXPECT_FALSE(signals::Take());
}

TEST(SignalsOwnProcess, TheHeadlessWaitReportsTheEnd) {
    signals::Install();
    HeadlessBackend backend(8, 8);
    Event key;
    key.type = EventType::KeyDown;
    backend.Add(key, 10);
    raise(SIGTERM);
    Event ev;
    ASSERT_TRUE(backend.Wait(ev, 1000));
    EXPECT_EQ(ev.type, EventType::Terminate) << "before the scripted key";
    ASSERT_TRUE(backend.Wait(ev, 1000));
    EXPECT_EQ(ev.type, EventType::KeyDown) << "then the script goes on";
    signals::Remove();
}

}  // namespace
}  // namespace win::backend
