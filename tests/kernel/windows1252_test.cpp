// UTF-8 to Windows-1252 and back, as PAM's messages and the typed password cross between them.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/windows1252.h"

namespace win {
namespace {

TEST(Windows1252, Utf8BecomesItsBytesOrAQuestionMark) {
    struct Case {
        std::string utf8, cp1252;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xc3\xa4\xc3\x9f \xe2\x82\xac \xe2\x80\x93", "\xe4\xdf \x80 \x96"},  // ä ß € –
        {"\xe2\x98\x83", "?"},                                                // no byte for ☃
        {"\xf0\x9f\x98\x80!", "?!"},                                          // nor beyond the BMP
        {"\xc0\xaf", "??"},                                                   // an overlong '/'
        {"\xed\xa0\x80", "???"},                                              // a surrogate
        {"\xc3", "?"},                                                        // cut short
        {"\xe2\x82", "??"},
        {std::string("a\0b", 3), "a?b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8.data(), c.utf8.size(), 100), c.cp1252) << c.utf8;
    EXPECT_EQ(Utf8ToCp1252("\xc3\xa4\xc3\xa4\xc3\xa4", 6, 2), "\xe4\xe4") << "the limit counts bytes out";
}

TEST(Windows1252, EveryByteGoesToUtf8AndBack) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    char utf8[255 * 3];
    const size_t n = Cp1252ToUtf8(all.data(), all.size(), utf8);
    EXPECT_EQ(Utf8ToCp1252(utf8, n, 1000), all);
}

}  // namespace
}  // namespace win
