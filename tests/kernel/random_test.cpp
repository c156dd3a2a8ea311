// The sample generator: the same values for a seed on every machine, and the forced seed.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "platform/kernel.h"
#include "platform/port.h"

using win::RAND_MAX16;
namespace port = win::port;

namespace {

// Pins the values of win::rand so that a seed gives the same run everywhere. Draw takes the next n
// values and so moves the generator's shared state on, which is why most tests seed first.
std::vector<int16_t> Draw(int n) {
    std::vector<int16_t> v;
    for (int i = 0; i < n; ++i) v.push_back(win::rand());
    return v;
}

TEST(Rand, SeedOneGivesTheSampleSequence) {
    win::srand(1);
    // The first value can be worked out by hand: 1 * 1103515245 + 12345 is 1103527590, and its
    // upper half, after a shift by 16, is 16838.
    EXPECT_EQ(Draw(5), (std::vector<int16_t>{16838, 5758, 10113, 17515, 31051}));
}

// Does not seed, so it needs a process in which no other test has seeded or drawn before.
TEST(Rand, UnseededStartsAsSeedOne) { EXPECT_EQ(Draw(3), (std::vector<int16_t>{16838, 5758, 10113})); }

TEST(Rand, ValuesStayInRangeAndReseedingRepeats) {
    win::srand(0xDEADBEEF);
    const std::vector<int16_t> first = Draw(1000);
    for (int16_t v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, RAND_MAX16);
    }
    win::srand(0xDEADBEEF);
    EXPECT_EQ(Draw(1000), first);
    win::srand(2);
    EXPECT_NE(Draw(5), (std::vector<int16_t>(first.begin(), first.begin() + 5)));
}

TEST(Rand, ForcedSeedOverridesSrandUntilCleared) {
    port::ForceSeed(1);
    win::srand(987654);
    EXPECT_EQ(Draw(3), (std::vector<int16_t>{16838, 5758, 10113}));
    port::ClearForcedSeed();
    // Clearing alone is not enough here: srand has to run again for its own argument to take
    // effect.
    win::srand(987654);
    const std::vector<int16_t> own = Draw(3);
    EXPECT_NE(own, (std::vector<int16_t>{16838, 5758, 10113}));
    win::srand(987654);
    EXPECT_EQ(Draw(3), own);
}

TEST(TimeSeconds, IsWallClock) {
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t t = win::time_seconds();
    EXPECT_GE(t, before);
    // Five seconds of slack allow for a slow machine between the two clock readings.
    EXPECT_LE(t, before + 5);
}

}  // namespace
