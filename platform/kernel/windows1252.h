// Windows-1252, the bytes every text of the platform is made of, and UTF-8, what the rest of the
// system speaks (PAM's messages, a user's password).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win {

// The Unicode character a Windows-1252 byte stands for (undefined bytes stand for themselves).
uint32_t Cp1252ToUnicode(uint8_t byte);

// UTF-8 as Windows-1252: a character the code page has no byte for, and every byte of a malformed
// sequence and a zero byte, becomes '?'; at most `limit` bytes come out.
std::string Utf8ToCp1252(const char* utf8, size_t length, size_t limit);

// Windows-1252 bytes as UTF-8 into `out` (room for 3 bytes a character); returns the bytes written.
size_t Cp1252ToUtf8(const char* text, size_t length, char* out);

}  // namespace win
