// Wiping a text that may be a password: every byte the string still holds is zero afterwards --
// what lies past its end too, and a short text kept inside the string object itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "platform/user/wipe.h"
#include "tests/platform/locked_memory.h"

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

namespace {

// The buffers of a secret string are pages of their own, locked and left out of core files; a
// short text is never kept inside the object, and a buffer given back is gone with its text.
TEST(UserWipeTest, SecretBuffersAreLockedPagesOfTheirOwn) {
    const long page = sysconf(_SC_PAGESIZE);
    for (size_t length : {size_t{0}, size_t{6}, size_t{300}, size_t{5000}}) {
        SCOPED_TRACE(length);
        auto s = std::make_unique<SecretString>(win::user_wipe::LockedString());
        s->assign(length, 'q');
        const char* data = s->data();
        EXPECT_TRUE(data < reinterpret_cast<const char*>(s.get()) ||
                    data >= reinterpret_cast<const char*>(s.get() + 1));  // not inside the object
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % static_cast<uintptr_t>(page), 0u);
        const locked_memory::Range r = locked_memory::RangeOf(data);
        EXPECT_TRUE(r.locked);
        EXPECT_TRUE(r.dontDump);
        EXPECT_GE(r.end - reinterpret_cast<uintptr_t>(data), s->capacity());
        s.reset();
        // Given back: no longer a locked page of ours (the address may already hold another mapping,
        // such as the buffer of the read of /proc/self/smaps itself).
        EXPECT_FALSE(locked_memory::RangeOf(data).locked);
    }
}

TEST(UserWipeTest, GrowingGivesTheOldLockedBufferBack) {
    SecretString s = win::user_wipe::LockedString();
    s = "geheim-first";
    const std::string second = "zweites-" + std::string(5000, 'z');
    ASSERT_TRUE(locked_memory::InLockedMemory("geheim-first"));
    s += second;  // reallocates: the first buffer is wiped and given back
    Wipe(s);
    EXPECT_FALSE(locked_memory::InLockedMemory("geheim-first"));
    EXPECT_TRUE(locked_memory::RangeOf(s.data()).locked);
}

}  // namespace
