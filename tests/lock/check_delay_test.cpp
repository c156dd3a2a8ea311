// The wait after wrong passwords.
#include <gtest/gtest.h>

#include "lock/check_delay.h"

namespace lock {
namespace {

TEST(CheckDelay, GrowsWithFailuresInARowUpToItsCap) {
    struct Case {
        int failures;
        uint64_t ms;
    };
    // The wait stays level for five failures and then steps up: 5 still gives 2000, 6 gives 4000.
    for (const Case& c : {Case{0, 0}, Case{1, 2000}, Case{5, 2000}, Case{6, 4000}, Case{11, 8000}, Case{16, 16000},
                          Case{21, 30000}, Case{1000, 30000}})
        EXPECT_EQ(CheckDelay::AfterFailures(c.failures), c.ms) << c.failures;
    CheckDelay d;
    EXPECT_EQ(d.NextCheckAt(), 0u);
    d.Failed(100);
    // The first failure, at 100, adds its 2000 to the clock it was given.
    EXPECT_EQ(d.NextCheckAt(), 2100u);
    uint64_t total = 0;
    for (int i = 1; i <= 20; ++i) total += CheckDelay::AfterFailures(i);
    // The bound is twenty of the shortest waits, 20 times 2000.
    EXPECT_GE(total, 40000u) << "20 wrong passwords take at least 40 s";
}

}  // namespace
}  // namespace lock
