// Bounded pending input: moves coalesce, a full queue gives up its oldest move first, then the
// newest input (or the oldest, where the queue says so); what is kept stays in order.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/relayed/bounded_input.h"

namespace win::backend {
namespace {

// 'm' is a move, any other letter a key; the queue's content reads as a string.
struct IsMoveChar {
    bool operator()(char c) const { return c == 'm' || c == 'M'; }
};

std::string Drain(BoundedInput<char, IsMoveChar>& q) {
    std::string out;
    while (!q.Empty()) out += q.Front(), q.Pop();
    return out;
}

struct Case {
    const char* pushed;
    size_t room;
    const char* kept;
    size_t lost;
    WhenFull full = WhenFull::LoseNewest;
};

class BoundedInputTable : public testing::TestWithParam<Case> {};

TEST_P(BoundedInputTable, KeepsWhatTheRulesSay) {
    const Case& c = GetParam();
    BoundedInput<char, IsMoveChar> q(c.room, IsMoveChar(), c.full);
    for (const char* p = c.pushed; *p; ++p) q.Push(*p);
    EXPECT_EQ(q.Lost(), c.lost);
    EXPECT_EQ(Drain(q), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedInputTable,
    testing::Values(Case{"abc", 8, "abc", 0},
                    // A run of moves is its latest one ('M' stands for a later position).
                    Case{"ammmMb", 8, "aMb", 0},
                    // Moves apart from each other are kept apart while there is room.
                    Case{"mamb", 8, "mamb", 0},
                    // Full: the oldest move makes room, keys stay.
                    Case{"mambc", 4, "ambc", 1},
                    Case{"ambmc", 4, "abmc", 1},
                    // Full of keys: the newest input is lost, the queued keys are not.
                    Case{"abcdef", 4, "abcd", 2},
                    Case{"abcdm", 4, "abcd", 1},
                    // Losing the oldest instead: the latest input stays, a move given way first.
                    Case{"abcdef", 4, "cdef", 2, WhenFull::LoseOldest},
                    Case{"abcdm", 4, "bcdm", 1, WhenFull::LoseOldest},
                    Case{"ambcde", 4, "bcde", 2, WhenFull::LoseOldest},
                    Case{"mabcdef", 4, "cdef", 3, WhenFull::LoseOldest}));

TEST(BoundedInput, AMoveTakenOutNoLongerGivesWay) {
    // The move was taken by the reader: the full queue then holds keys only, and its oldest goes.
    BoundedInput<char, IsMoveChar> q(3, IsMoveChar(), WhenFull::LoseOldest);
    q.Push('m'), q.Push('a');
    q.Pop();
    for (char c : {'b', 'c', 'd'}) q.Push(c);
    EXPECT_EQ(Drain(q), "bcd");
    q.Push('m'), q.Push('e');
    q.Clear();
    for (char c : {'f', 'g', 'h', 'i'}) q.Push(c);
    EXPECT_EQ(Drain(q), "ghi");
}

// A move taken from the queue no longer counts as one that could give way.
TEST(BoundedInput, OnlyMovesStillQueuedGiveWay) {
    BoundedInput<char, IsMoveChar> q(3);
    for (char c : std::string("mab")) q.Push(c);
    EXPECT_EQ(q.Front(), 'm');
    q.Pop();
    q.Push('m');
    q.Push('c');  // full: the queued move gives way
    q.Push('d');  // full of keys: lost
    EXPECT_EQ(q.Lost(), 2u);
    EXPECT_EQ(Drain(q), "abc");
    q.Push('m');
    q.Clear();
    for (char c : std::string("xyz")) q.Push(c);
    EXPECT_FALSE(q.Push('w'));
    EXPECT_EQ(Drain(q), "xyz");
}

TEST(BoundedInput, StaysWithinItsRoomUnderAStorm) {
    BoundedInput<char, IsMoveChar> q(16);
    for (int i = 0; i < 100000; ++i) {
        q.Push(i % 3 ? 'k' : 'm');
        ASSERT_LE(q.Size(), 16u);
    }
    EXPECT_EQ(q.Size(), 16u);
    EXPECT_GT(q.Lost(), 0u);
}

}  // namespace
}  // namespace win::backend
