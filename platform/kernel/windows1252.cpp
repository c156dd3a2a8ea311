/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with the Unicode code
 * point as the step between. The same 32-entry table serves both ways: indexed by byte in one
 * direction, searched by character in the other. No state is kept between calls.
 */
#include "platform/kernel/windows1252.h"

namespace win {

namespace {

// Entry i belongs to byte 0x80 + i. The undefined bytes, such as 0x81, hold their own value, so
// they survive a trip in both directions.
constexpr uint16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteOf(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (k80[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// The character that starts at `s` (n bytes left) and how many bytes it takes; 0 for a malformed
// start, which then counts as one byte (a zero byte is given as 0 too).
uint32_t Decode(const unsigned char* s, size_t n, size_t& used) {
    used = 1;
    const unsigned char b = s[0];
    if (b < 0x80) return b;
    size_t more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
    // `n` counts the lead byte too, so a three-byte character (`more` 2) needs `n` of at least 3.
    if (more == 0 || more >= n) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes.
    uint32_t c = b & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = c << 6 | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond Unicode are malformed.
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[more] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    // Raised only after every check has passed, so after a malformed start the caller resumes at
    // the very next byte.
    used = more + 1;
    return c;
}

}  // namespace

uint32_t Cp1252ToUnicode(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? k80[byte - 0x80] : byte; }

std::string Utf8ToCp1252(const char* utf8, size_t length, size_t limit) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t at = 0, used = 0; at < length && out.size() < limit; at += used) {
        const uint32_t c = Decode(s + at, length - at, used);
        out += c == 0 ? '?' : ByteOf(c);
    }
    return out;
}

// No terminator is written; the caller has to use the returned length.
size_t Cp1252ToUtf8(const char* text, size_t length, char* out) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = Cp1252ToUnicode(static_cast<uint8_t>(text[i]));
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[n++] = static_cast<char>(0xC0 | c >> 6);
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // The euro sign, 0x20AC, comes out as E2 82 AC.
            out[n++] = static_cast<char>(0xE0 | c >> 12);
            out[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return n;
}

}  // namespace win
