// Wiping a text that may be a password: every byte the string still holds is zero afterwards --
// what lies past its end too, and a short text kept inside the string object itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/wipe.h"

namespace {

using win::user_wipe::SecretString;
using win::user_wipe::Wipe;

// Every byte of the string's storage, up to its capacity, is zero.
template <class String>
bool AllZero(const String& s) {
    const char* p = s.data();
    for (size_t i = 0; i < s.capacity(); ++i)
        if (p[i] != 0) return false;
    return true;
}

template <class String>
void Check(const char* name) {
    struct Case {
        const char* label;
        std::string text;
        size_t keep;  // shortened to this many bytes before the wipe, leaving bytes past the end
    };
    const Case cases[] = {
        {"short, inside the object", "geheim", 6},
        {"long, on the heap", std::string(100, 'p'), 100},
        {"shortened from the middle", "abcdefghijklmnopqrstuvwxyz0123456789", 3},
        {"short and shortened", "abcdef", 1},
    };
    for (const Case& c : cases) {
        String s(c.text.begin(), c.text.end());
        s.erase(0, c.text.size() - c.keep);  // the tail moves forward: stale bytes stay behind
        const char* buffer = s.data();
        const size_t capacity = s.capacity();
        Wipe(s);
        EXPECT_TRUE(s.empty()) << name << ": " << c.label;
        EXPECT_EQ(s.data(), buffer) << name << ": " << c.label << " -- the buffer is kept, not swapped";
        EXPECT_EQ(s.capacity(), capacity) << name << ": " << c.label;
        EXPECT_TRUE(AllZero(s)) << name << ": " << c.label;
    }
}

TEST(UserWipeTest, WipeZeroesAllTheStorageOfAString) {
    Check<std::string>("std::string");
    Check<SecretString>("SecretString");
}

}  // namespace
