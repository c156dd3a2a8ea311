// Keyboard and text translation for the back ends: keysyms (X11's and xkbcommon's are the same
// numbers) to virtual keys and to Windows-1252 bytes, Windows-1252 titles to UTF-8 for the
// desktop, and UTF-8 texts (message catalogs, a terminal's input) to Windows-1252. Kept free of Xlib's headers so that tests can use it without a display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win::backend {

// Virtual key for the key's unshifted keysym (XLookupKeysym index 0). Keys without a virtual key
// of their own give kUnknownKey: they still arrive as key presses, so every key wakes the saver.
constexpr uint16_t kUnknownKey = 0xFF;
uint16_t VirtualKeyFromKeysym(unsigned long keysym);

// The Windows-1252 byte that a key press types, 0 for none. `bytes` and `count` are what
// XLookupString produced for the press; it gives the control characters (Ctrl+letter, Return,
// Tab, BackSpace, Escape) and ASCII, the keysym gives everything else.
uint8_t TypedByteFromKeysym(unsigned long keysym, const char* bytes, int count);

// A Windows-1252 text as UTF-8; bytes that Windows-1252 leaves undefined become U+FFFD.
std::string Utf8FromWindows1252(std::string_view text);
// A UTF-8 text as Windows-1252 (control characters kept as they are). False when the text is not
// well-formed UTF-8 or holds a character Windows-1252 has no byte for; `out` is then undefined.
bool Windows1252FromUtf8(std::string_view text, std::string& out);
// The same for a text from elsewhere that is shown whatever it holds (PAM's messages): every
// character Windows-1252 has no byte for, and every byte of a malformed sequence, becomes '?';
// at most `limit` bytes come out.
std::string Windows1252FromUtf8Replacing(std::string_view text, size_t limit);

}  // namespace win::backend
