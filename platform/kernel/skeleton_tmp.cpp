// Temporary definitions so that the tree links; replaced file by file.
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "platform/kernel.h"
#include "platform/port.h"

namespace win {

UINT GetPrivateProfileInt(const char*, const char*, int16_t defaultValue, const char*) {
    // The cast keeps the low 16 bits, so a default of -1 comes back as 65535, and a caller that
    // wants it signed casts it back to int16_t.
    return static_cast<UINT>(defaultValue);
}
int16_t GetPrivateProfileString(const char*, const char*, const char* defaultValue, char* buffer, int16_t size,
                                const char*) {
    // A size of zero or less leaves the buffer untouched, and size - 1 below cannot go negative.
    if (size <= 0) return 0;
    std::strncpy(buffer, defaultValue ? defaultValue : "", static_cast<size_t>(size - 1));
    // strncpy adds no terminator when the text fills the count. With size 5 and the default
    // "abcdef" it copies "abcd", and this line ends the string at buffer[4].
    buffer[size - 1] = 0;
    // Measured on the buffer, not on the default, so a cut text reports its cut length.
    return static_cast<int16_t>(std::strlen(buffer));
}
BOOL WritePrivateProfileString(const char*, const char*, const char*, const char*) { return FALSE; }
int16_t LoadString(HINSTANCE, UINT, char* buffer, int16_t size) {
    if (size > 0) buffer[0] = 0;
    return 0;
}
char* AnsiUpper(char* text) { return text; }
char* AnsiLower(char* text) { return text; }
int16_t lstrcmpi(const char* a, const char* b) { return static_cast<int16_t>(std::strcmp(a, b)); }
int16_t lstrcmp(const char* a, const char* b) { return static_cast<int16_t>(std::strcmp(a, b)); }
// Null counts as an empty string.
int16_t lstrlen(const char* text) { return text ? static_cast<int16_t>(std::strlen(text)) : 0; }
char* lstrcpy(char* dst, const char* src) { return std::strcpy(dst, src); }
int16_t wsprintf(char* buffer, const char*, ...) {
    buffer[0] = 0;
    return 0;
}
void srand(uint32_t) {}
int16_t rand() { return 0; }
uint32_t time_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }
FARPROC GetProcAddress(HMODULE, const char*) { return nullptr; }

namespace port {
void ForceSeed(uint32_t) {}
void ClearForcedSeed() {}
void SetStringTable(const StringEntry*, size_t) {}
bool AnotherInstanceRunning() { return false; }
void SetProfileDir(const std::string&) {}
std::string ProfileDir() { return {}; }
}  // namespace port

}  // namespace win
