// Profile files, string resources, ANSI text helpers, random numbers, module look-ups.
#pragma once

#include "platform/types.h"

namespace win {

// Profile files. The file name is resolved in the profile folder (see platform/kernel/profile.h).
UINT GetPrivateProfileInt(const char* section, const char* key, int16_t defaultValue, const char* file);
int16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                int16_t size, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
// platform/profile_snapshot.h reads a profile file once for a reader that must know it was read.

// The locker's word, where a locker holds the screen (port::SetLockAuthority): whether waking asks
// for the password (-1: no locker, the profile decides), and whether a typed text is the password.
int16_t LockerProtection();
BOOL LockerAccepts(const char* typed);
// What the locker said with its last verdict, copied into `buffer` (cut to `size` - 1 bytes);
// returns its length, 0 when it said nothing (or there is no locker).
int16_t LockerMessage(char* buffer, int16_t size);

// String resources of the module.
int16_t LoadString(HINSTANCE instance, UINT id, char* buffer, int16_t size);

// ANSI (Windows-1252) text helpers.
char* AnsiUpper(char* text);
char* AnsiLower(char* text);
int16_t lstrcmpi(const char* a, const char* b);
int16_t lstrcmp(const char* a, const char* b);
int16_t lstrlen(const char* text);
char* lstrcpy(char* dst, const char* src);
// Only the "%d" (signed 16-bit), "%u" and "%s" conversions exist; the result is at most 1024 bytes.
int16_t wsprintf(char* buffer, const char* format, ...);

// The C standard's sample generator: RAND_MAX is 32767 on every machine.
constexpr int16_t RAND_MAX16 = 32767;
void srand(uint32_t seed);
int16_t rand();
// Seconds since the epoch, from the back end's clock for saver runs (virtual in headless runs).
uint32_t time_seconds();

// Modules and procedures.
using FARPROC = void (*)();
FARPROC GetProcAddress(HMODULE module, const char* name);

}  // namespace win
