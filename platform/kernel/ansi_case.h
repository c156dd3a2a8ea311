// Letter case of the ANSI (Windows-1252) character set, shared by the text helpers and the
// profile store's case-insensitive section and key names.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace win::kernel_internal {

// a-z and 0xE0-0xFE except 0xF7 have capitals 32 below; every other byte has no other case.
constexpr bool IsAnsiLower(BYTE b) { return (b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7); }
constexpr bool IsAnsiUpper(BYTE b) { return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7); }
constexpr BYTE AnsiUpperByte(BYTE b) { return IsAnsiLower(b) ? static_cast<BYTE>(b - 32) : b; }
constexpr BYTE AnsiLowerByte(BYTE b) { return IsAnsiUpper(b) ? static_cast<BYTE>(b + 32) : b; }

// -1, 0 or 1: byte order after folding both sides to capitals.
int AnsiCompareNoCase(std::string_view a, std::string_view b);
inline bool AnsiEqualNoCase(std::string_view a, std::string_view b) { return AnsiCompareNoCase(a, b) == 0; }

}  // namespace win::kernel_internal
