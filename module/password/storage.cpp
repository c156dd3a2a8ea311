// The stored form of a password: upper-cased, then scrambled in place by a keyless two-pass byte
// scramble that only ever produces bytes a profile file can hold as a value.
#include "module/password/password.h"

#include <cstring>

// Stored passwords depend on it: never change it.
const BYTE ScrambleFiller = 'K';

namespace {

// Printable, and not one of the profile file's own syntax characters (=, [, ]); or one of the
// two typographic quotes, or 0xA0 and above.
bool Storable(BYTE v) {
    if (v >= 0x21 && v <= 0x7E) return v != '=' && v != '[' && v != ']';
    return v == 0x91 || v == 0x92 || v >= 0xA0;
}

// One pass from `first` towards `last` in steps of `dir`. Each position after the first is mixed
// with the length, its index and its neighbour as this pass already left it.
void ScramblePass(BYTE* s, int16_t length, int16_t first, int16_t dir) {
    for (int16_t j = first, count = 0; count < length; j = static_cast<int16_t>(j + dir), ++count) {
        BYTE& b = s[j];
        XorIfStorable(b, length);
        if (count == 0) {
            XorIfStorable(b, ScrambleFiller);
        } else {
            XorIfStorable(b, j);
            XorIfStorable(b, s[j - dir]);
        }
    }
}

}  // namespace

BOOL XorIfStorable(BYTE& b, int16_t key) {
    const BYTE v = static_cast<BYTE>(b ^ (key & 0xFF));
    if (!Storable(v)) return FALSE;
    b = v;
    return TRUE;
}

void ScramblePassword(char* text) {
    if (!text) return;
    const int16_t length = lstrlen(text);
    BYTE* s = reinterpret_cast<BYTE*>(text);
    if (length >= 1) ScramblePass(s, length, 0, 1);
    if (length >= 2) ScramblePass(s, length, static_cast<int16_t>(length - 1), -1);
}

void NormalizePassword(char* text) {
    if (!text) return;
    AnsiUpper(text);
    ScramblePassword(text);
}

bool PasswordMatches(const char* stored, const char* typed) {
    // The prompt takes at most 20 bytes: a longer text is nobody's password, not a shorter one's.
    if (!stored || !typed || strnlen(typed, kPasswordBufferSize) >= kPasswordBufferSize) return false;
    Secret entry;  // locked and wiped, as the typed text itself is
    std::strncpy(entry.text, typed, kPasswordBufferSize - 1);
    entry.text[kPasswordBufferSize - 1] = 0;
    NormalizePassword(entry.text);
    return lstrcmpi(stored, entry.text) == 0;
}
