// What ends a lock: the shared password of the profile (the default) or the account's own,
// chosen with --unlock or in the program's own section of the profile, and whether the account's
// way can be had here.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// The profile's section and key for the choice, the program's own (no other saver reads them).
inline constexpr char kProgramSection[] = "korvane-bitmap6";
inline constexpr char kUnlockKey[] = "Unlock";
// The PAM service the helper asks for; its file in /etc/pam.d names the stack.
inline constexpr char kPamService[] = "korvane-bitmap6";

// The choice for this run: the option's, else the profile's (`account` or `shared`, any letter
// case; missing or empty: shared). A value that is neither counts as account, the stricter, and
// `warning` says so. False with `error` when the profile is there but cannot be read.
bool ChosenUnlock(const Options& options, Unlock& unlock, std::string& warning, std::string& error);

// Why the account's way cannot be had here (no PAM service file, no helper), or empty. The
// service file is looked for where PAM looks (and, in tests under libpam-wrapper, where it is
// told to look); finding it only spares the user a lock that no password could end: PAM itself
// decides what the helper's check reads.
std::string AccountUnlockProblem(const std::string& helper);

}  // namespace app
