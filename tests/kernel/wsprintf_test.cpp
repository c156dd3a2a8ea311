// wsprintf's conversions: 16-bit "%d" and "%u", "%s", "%%", and its 1024-byte limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

using namespace win;

namespace {

// Checks wsprintf's text and its return value, the number of characters written without the
// terminating zero. Numbers count with their low 16 bits, whatever the width of the argument, so a
// plain int and an int16_t must print alike.
TEST(Wsprintf, SignedSixteenBitDecimal) {
    struct Case {
        int value;
        const char* text;
    };
    // The profile's number form: optional minus, digits, no padding.
    const Case cases[] = {{0, "0"},          {250, "250"},       {-1, "-1"},        {32767, "32767"},
                          {-32768, "-32768"}, {40000, "-25536"}, {65535, "-1"},     {65536, "0"}};
    for (const Case& c : cases) {
        char buf[16];
        // 40000 prints as 40000 - 65536 = -25536, and 65536 as 0 because its low 16 bits are all
        // zero.
        const int16_t n = wsprintf(buf, "%d", c.value);
        EXPECT_STREQ(buf, c.text) << c.value;
        EXPECT_EQ(n, lstrlen(c.text));
    }
    char buf[16];
    wsprintf(buf, "%d", static_cast<int16_t>(40000));
    EXPECT_STREQ(buf, "-25536");
}

TEST(Wsprintf, UnsignedSixteenBit) {
    char buf[16];
    wsprintf(buf, "%u", static_cast<UINT>(40000));
    EXPECT_STREQ(buf, "40000");
    // The same 16 bits that "%d" prints as -1 read as 65535 without a sign.
    wsprintf(buf, "%u", -1);
    EXPECT_STREQ(buf, "65535");
}

TEST(Wsprintf, TextsPercentAndMixtures) {
    char buf[64];
    // "Speed=" is six characters, "250" three, and "%%" yields one, which makes ten.
    EXPECT_EQ(wsprintf(buf, "%s=%d%%", "Speed", 250), 10);
    EXPECT_STREQ(buf, "Speed=250%");
    wsprintf(buf, "[%s]", "\xC4ndere");
    EXPECT_STREQ(buf, "[\xC4ndere]");
    wsprintf(buf, "%s", static_cast<const char*>(nullptr));
    EXPECT_STREQ(buf, "");
    wsprintf(buf, "100%");  // a lone '%' at the end is kept
    EXPECT_STREQ(buf, "100%");
}

TEST(Wsprintf, OutputStopsAt1024Bytes) {
    static char buf[2048];
    const std::string big(1500, 'x');
    // The limit of 1024 includes the terminating zero, which leaves 1023 characters of the 1500.
    // The buffer is larger, so it is not what stops the output.
    EXPECT_EQ(wsprintf(buf, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::string(buf), std::string(1023, 'x'));
}

}  // namespace
