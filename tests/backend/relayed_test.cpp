// A saver process joins its locker only through a descriptor that really leads to one: the
// variable naming it is taken out of the environment, and anything else is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/program_names.h"
#include "app/run.h"
#include "platform/backend/relayed/relayed.h"

namespace win::backend {
namespace {

// The program names its variable; any name does here.
constexpr char kLockFdVariable[] = "TEST_LOCK_FD";

class JoinLockerTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(kLockFdVariable); }
    bool Join(const std::string& value, std::string& error) {
        setenv(kLockFdVariable, value.c_str(), 1);
        bool joined = false;
        RelayedStart start;
        const bool ok = JoinLocker(kLockFdVariable, joined, start, error) != nullptr;
        EXPECT_TRUE(joined);
        EXPECT_EQ(std::getenv(kLockFdVariable), nullptr) << "the variable must not reach anything started later";
        return ok;
    }
};

TEST_F(JoinLockerTest, WithoutTheVariableThereIsNoLocker) {
    bool joined = true;
    RelayedStart start;
    std::string error;
    EXPECT_EQ(JoinLocker(kLockFdVariable, joined, start, error), nullptr);
    EXPECT_FALSE(joined);
}

TEST_F(JoinLockerTest, RefusesWhatIsNoLocker) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    int stream[2], own[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
    // A packet socket whose other end is this process itself, not its parent.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, own), 0);
    for (const std::string& value : {std::string(""), std::string("x3"), std::string("-1"), std::string("99999"),
                                     std::to_string(pipeFds[0]), std::to_string(stream[0]), std::to_string(own[0])}) {
        SCOPED_TRACE(value);
        std::string error;
        EXPECT_FALSE(Join(value, error));
        EXPECT_NE(error.find("not started by a locker"), std::string::npos) << error;
    }
    for (int fd : {pipeFds[0], pipeFds[1], stream[0], stream[1], own[0], own[1]}) close(fd);
}

TEST(LockerStartUp, AVariableThatLeadsNowhereEndsWithTwo) {
    setenv(app::kLockFdVariable, "250", 1);
    char program[] = "korvane-bitmap6", backend[] = "--backend=headless", ticks[] = "--ticks=1", saver[] = "/s";
    char* argv[] = {program, backend, ticks, saver, nullptr};
    testing::internal::CaptureStderr();
    const int code = app::Main(4, argv);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv(app::kLockFdVariable);
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("not started by a locker"), std::string::npos) << err;
}

}  // namespace
}  // namespace win::backend
