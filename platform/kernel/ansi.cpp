// ANSI text helpers on zero-terminated Windows-1252 bytes. A null pointer reads as the empty text.
#include <cstring>

#include "platform/kernel.h"
#include "platform/kernel/ansi_case.h"

namespace win {

namespace kernel_internal {

// Compares, recases, measures and copies byte strings without using the locale. The pointer
// functions that only read go through View, which makes null an empty text, so they need no null
// checks of their own. The comparison here works on lengths instead of terminators, so it can also
// take slices of a larger buffer.
int AnsiCompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Folding to capitals decides the order too: '_' (95) sorts after 'a', which compares as
        // 65.
        const BYTE x = AnsiUpperByte(static_cast<BYTE>(a[i]));
        const BYTE y = AnsiUpperByte(static_cast<BYTE>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text comes first, so "ab" precedes "abc".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace kernel_internal

namespace {

std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Changes the caller's buffer in place; the length never changes.
char* MapBytes(char* text, BYTE (*map)(BYTE)) {
    if (!text) return text;
    for (char* p = text; *p; ++p) *p = static_cast<char>(map(static_cast<BYTE>(*p)));
    return text;
}

}  // namespace

char* AnsiUpper(char* text) { return MapBytes(text, kernel_internal::AnsiUpperByte); }
char* AnsiLower(char* text) { return MapBytes(text, kernel_internal::AnsiLowerByte); }

int16_t lstrcmpi(const char* a, const char* b) {
    return static_cast<int16_t>(kernel_internal::AnsiCompareNoCase(View(a), View(b)));
}

int16_t lstrcmp(const char* a, const char* b) {
    const int r = View(a).compare(View(b));  // char_traits<char> compares as unsigned char
    return static_cast<int16_t>(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

int16_t lstrlen(const char* text) { return static_cast<int16_t>(View(text).size()); }

char* lstrcpy(char* dst, const char* src) {
    if (!dst) return dst;
    const std::string_view s = View(src);
    // The size was taken before any byte moves and memmove allows overlap, so src may lie inside
    // dst's buffer. The caller provides room for the text plus its terminator.
    if (!s.empty()) std::memmove(dst, s.data(), s.size());
    dst[s.size()] = 0;
    return dst;
}

}  // namespace win
