// Telling an idle daemon that the lock holds: each descriptor once, a newline where one is
// wanted, none inherited by what the run starts, and a waiter gone away harmless.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lock/readiness.h"

namespace lock {
namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int p[2];
        EXPECT_EQ(pipe(p), 0);  // without close-on-exec, as a daemon hands it over
        r = p[0], w = p[1];
    }
    ~Pipe() {
        if (r >= 0) close(r);
    }
    // What the reader gets until the writer's end closes; "open" when it has not closed.
    std::string Read() {
        fcntl(r, F_SETFL, O_NONBLOCK);
        std::string got;
        char c;
        ssize_t n;
        while ((n = read(r, &c, 1)) == 1) got += c;
        return n == 0 ? got : got + "open";
    }
};

bool CloseOnExec(int fd) { return fcntl(fd, F_GETFD) & FD_CLOEXEC; }

TEST(Readiness, EachDescriptorIsToldOnceAndThenClosed) {
    Pipe withNewline, closeOnly;
    std::string error;
    {
        Readiness readiness;
        ASSERT_TRUE(readiness.Take(withNewline.w, true, error)) << error;
        ASSERT_TRUE(readiness.Take(closeOnly.w, false, error)) << error;
        EXPECT_TRUE(readiness.Take(closeOnly.w, false, error)) << "taken twice is still one";
        EXPECT_TRUE(CloseOnExec(withNewline.w)) << "the saver process and the helper never inherit it";
        EXPECT_TRUE(CloseOnExec(closeOnly.w));
        EXPECT_EQ(withNewline.Read(), "open") << "nothing is said before the lock holds";
        readiness.Ready();
        EXPECT_TRUE(readiness.Empty());
        readiness.Ready();  // said once only
    }
    EXPECT_EQ(withNewline.Read(), "\n");
    EXPECT_EQ(closeOnly.Read(), "");
    Readiness none;
    EXPECT_FALSE(none.Take(withNewline.w, true, error)) << "closed already";
    EXPECT_NE(error.find("not open"), std::string::npos);
}

TEST(Readiness, ALockThatNeverHeldClosesWithoutAWord) {
    Pipe p;
    {
        Readiness readiness;
        std::string error;
        ASSERT_TRUE(readiness.Take(p.w, true, error));
    }
    EXPECT_EQ(p.Read(), "");
}

TEST(Readiness, AWaiterGoneAwayOrAFullPipeDoNotEndTheLock) {
    Pipe gone, full;
    close(gone.r), gone.r = -1;
    fcntl(full.w, F_SETFL, O_NONBLOCK);
    while (write(full.w, "xxxxxxxx", 8) > 0) {
    }
    fcntl(full.w, F_SETFL, 0);  // as handed over: blocking
    Readiness readiness;
    std::string error;
    ASSERT_TRUE(readiness.Take(gone.w, true, error));
    ASSERT_TRUE(readiness.Take(full.w, true, error));
    readiness.Ready();  // no SIGPIPE ends this process, no write blocks it
    EXPECT_TRUE(readiness.Empty());
}

TEST(Readiness, TheSleepLockVariableIsTakenAndRemoved) {
    Pipe p;
    const std::string value = std::to_string(p.w);
    std::string error;
    {
        Readiness readiness;
        setenv("KORVANE_TEST_SLEEP_FD", value.c_str(), 1);
        ASSERT_TRUE(readiness.TakeFromEnvironment("KORVANE_TEST_SLEEP_FD", error)) << error;
        EXPECT_EQ(std::getenv("KORVANE_TEST_SLEEP_FD"), nullptr) << "the saver process must not see it";
        readiness.Ready();
    }
    EXPECT_EQ(p.Read(), "") << "closed, no newline";
    for (const char* bad : {"x", "-1", "3x", "", "999999"}) {
        Readiness readiness;
        setenv("KORVANE_TEST_SLEEP_FD", bad, 1);
        EXPECT_FALSE(readiness.TakeFromEnvironment("KORVANE_TEST_SLEEP_FD", error)) << bad;
        EXPECT_EQ(std::getenv("KORVANE_TEST_SLEEP_FD"), nullptr) << bad;
        EXPECT_TRUE(readiness.Empty());
    }
    Readiness unset;
    EXPECT_TRUE(unset.TakeFromEnvironment("KORVANE_TEST_SLEEP_FD", error));
}

}  // namespace
}  // namespace lock
