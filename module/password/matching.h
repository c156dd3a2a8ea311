// The module's rule for whether a typed text is the password, for the prompt and for a locker
// that checks the text itself.
#pragma once

// Whether `typed` (as typed, at most 20 bytes) normalises to the stored form `stored`.
bool PasswordMatches(const char* stored, const char* typed);
