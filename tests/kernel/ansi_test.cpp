// ANSI letter case, comparisons and the small string helpers on Windows-1252 bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

using namespace win;

namespace {

// Checks the platform's Windows-1252 text functions: case mapping, two comparisons, length and
// copying. Upper and Lower take their string by value, so the in-place conversion works on a
// private copy and the caller can compare before and after. Comparison results pass through Sign,
// and each pair is also tried with its operands swapped.
std::string Upper(std::string s) {
    AnsiUpper(s.data());
    return s;
}
std::string Lower(std::string s) {
    AnsiLower(s.data());
    return s;
}

// Only the sign of a comparison result carries meaning, so its size is reduced to -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(AnsiCase, InterestingBytes) {
    struct Case {
        BYTE lower, upper;
    };
    // Pairs that change case.
    const Case pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xE4, 0xC4}, {0xF6, 0xD6},
                          {0xF8, 0xD8}, {0xFC, 0xDC}, {0xFE, 0xDE}};
    for (const Case& c : pairs) {
        // The cast matters where char is signed: 0xC0 would otherwise compare as -64 and not as
        // 192.
        EXPECT_EQ(static_cast<BYTE>(Upper(std::string(1, char(c.lower)))[0]), c.upper) << std::hex << int(c.lower);
        EXPECT_EQ(static_cast<BYTE>(Lower(std::string(1, char(c.upper)))[0]), c.lower) << std::hex << int(c.upper);
    }
    // Bytes without another case: both directions leave them alone.
    const BYTE fixed[] = {'@', '[', '`', '{', '0', 0xF7, 0xD7, 0xDF, 0xFF, 0x9A, 0x8A, 0x9C, 0x8C, 0x9E, 0x8E,
                          0xB5, 0xBF, 0xA0, 0x7F, 0x01};
    // 0xD7 and 0xF7 are 0x20 apart like a letter pair but are the multiplication and division
    // signs. 0x8A and 0x9A are capital and small s with caron, yet they too are left alone, as are
    // the pairs 0x8C/0x9C and 0x8E/0x9E.
    for (BYTE b : fixed) {
        EXPECT_EQ(static_cast<BYTE>(Upper(std::string(1, char(b)))[0]), b) << std::hex << int(b);
        EXPECT_EQ(static_cast<BYTE>(Lower(std::string(1, char(b)))[0]), b) << std::hex << int(b);
    }
}

TEST(AnsiCase, WholeTextInPlaceAndReturned) {
    // The literal is split because a hex escape takes in every hex digit that follows; the 'e'
    // would otherwise become part of it.
    char text[] = "Gr\xFC\xDF" "e, \xE4rger!";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "GR\xDC\xDF" "E, \xC4RGER!");
    EXPECT_EQ(AnsiLower(text), text);
    EXPECT_STREQ(text, "gr\xFC\xDF" "e, \xE4rger!");
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(AnsiCase, EveryByteRoundTripsThroughItsOtherCase) {
    int changed = 0;
    // Starts at 1, since a zero byte would only end the string.
    for (int v = 1; v < 256; ++v) {
        const std::string one(1, char(v));
        const std::string up = Upper(one), low = Lower(one);
        if (up != one) {
            ++changed;
            EXPECT_EQ(Lower(up), one) << v;
        }
        if (low != one) {
            EXPECT_EQ(Upper(low), one) << v;
        }
    }
    // 0xE0 to 0xFE are 31 bytes, less 0xF7 makes 30. Only bytes that change towards upper case are
    // counted, 56 in all.
    EXPECT_EQ(changed, 26 + 30);  // a-z, and 0xE0-0xFE without 0xF7
}

TEST(Lstrcmpi, IgnoresAnsiCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"\xE4\xF6\xFC\xFE", "\xC4\xD6\xDC\xDE", 0},
        {"", "", 0},
        {"a", "", 1},
        {"", "a", -1},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"\xF7", "\xD7", 1},   // no case: plain byte order
        {"\xDF", "\xFF", -1},  // sharp s and y diaeresis have no capitals
        {"\xFF", "\x9F", 1},
        {"\x9A", "\x8A", 1},
        // Folded to capitals: '_' (0x5F) lies between 'Z' and 'a', so it sorts after every letter.
        {"_", "a", 1},
        {"_", "A", 1},
    };
    for (const Case& c : cases) {
        // Ignoring case does not mean pairing every letter: 0xFF and 0x9F are small and capital y
        // with diaeresis, but they still compare as different.
        EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(lstrcmpi(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
    // A null pointer compares like an empty string.
    EXPECT_EQ(lstrcmpi(nullptr, ""), 0);
}

TEST(Lstrcmp, ByteOrderWithCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Bytes compare as unsigned: 0xE4 is 228 and sorts after 'a' (97), while as a signed char it
    // would be -28 and sort before it.
    const Case cases[] = {{"abc", "abc", 0}, {"abc", "ABC", 1}, {"\xE4", "a", 1}, {"ab", "abc", -1}, {"", "", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(lstrcmp(c.b, c.a)), -c.sign);
    }
}

TEST(Lstrlen, CountsBytes) {
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen("\xC4ndere"), 6);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(Lstrcpy, CopiesWithTerminator) {
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(lstrcpy(buf, "\xE4" "b"), buf);
    // The 'x' after the terminator shows that nothing beyond it was written. The explicit length
    // of 4 is needed because the embedded zero would otherwise end the string early.
    EXPECT_EQ(std::string(buf, 4), std::string("\xE4" "b\0x", 4));
    // A null source acts as an empty string, so just the terminator is written.
    lstrcpy(buf, nullptr);
    EXPECT_EQ(buf[0], 0);
}

}  // namespace
