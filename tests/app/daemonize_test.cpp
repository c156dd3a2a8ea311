// --daemonize: the caller's process returns 0 only on the lock's word, 1 when the word never
// comes, and gives up the daemons' descriptors to the process that goes on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/daemonize.h"

namespace app {
namespace {

TEST(Daemonize, TheCallerHearsZeroOnlyWhenTheLockHolds) {
    for (const bool holds : {true, false}) {
        int daemon[2];  // an idle daemon's descriptor, as --ready-fd hands it
        ASSERT_EQ(pipe(daemon), 0);
        lock::Readiness readiness;
        std::string error;
        ASSERT_TRUE(readiness.Take(daemon[1], true, error));
        const std::optional<int> parent = Daemonize(readiness);
        if (!parent) {
            // The process that goes on: it tells (or not) and ends.
            if (holds) readiness.Ready();
            else readiness.Close();
            _exit(0);
        }
        EXPECT_EQ(*parent, holds ? 0 : 1) << holds;
        EXPECT_TRUE(readiness.Empty()) << "the caller's process keeps none of the descriptors";
        char c = 0;
        EXPECT_EQ(read(daemon[0], &c, 1), holds ? 1 : 0) << "the daemon's own word comes from the other process";
        close(daemon[0]);
        int status = 0;
        EXPECT_GT(waitpid(-1, &status, 0), 0);
    }
}

}  // namespace
}  // namespace app
