// The kernel's part of port.h: the names the program goes by, the profile folder, the string
// table and the random seed, which the start-up code and the tests set. Kept in the kernel so
// that the kernel includes nothing above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/types.h"

namespace win::port {

// What the program is called on disk and in the environment, which the system never had to say.
// The start-up sets them before any other call; an empty name turns its use off.
struct ProgramNames {
    std::string profileFolder;       // the profile folder's name in $XDG_CONFIG_HOME or ~/.config
    std::string profileDirVariable;  // the environment variable that names the profile folder
    std::string lockFile;            // the previous-instance lock's file name
};
void SetProgramNames(ProgramNames names);
const ProgramNames& GetProgramNames();

// The folder that holds the previous-instance claims, one per display: the lock file's name
// without ".lock", in $XDG_RUNTIME_DIR, else in the profile folder (made when missing). It is not
// made here. Empty without a lock file's name or a folder to put it in.
std::string InstanceClaimFolder();

// Profile folder: the folder this sets, else the one the profile variable names, else the
// profile folder's name in $XDG_CONFIG_HOME, else in ~/.config.
void SetProfileDir(const std::string& dir);
std::string ProfileDir();

// The module's string table: what LoadString reads (see module/resources/).
struct StringEntry {
    UINT id;
    const char* text;  // Windows-1252 bytes
    bool shown = false;  // a text users read (translated), not a name the program looks things up by
};
void SetStringTable(const StringEntry* entries, size_t count);

// The texts users read in the language of the run: each resource text (Windows-1252, as the
// resources hold it) to the text shown in its place. Only shown texts go through it: strings
// marked `shown`, dialog captions and control texts, the system menu. Empty: the resources' own.
void SetTranslations(std::unordered_map<std::string, std::string> table);
// `text`'s translation, else `text` itself; nullptr stays nullptr. Valid until the next
// SetTranslations.
const char* Translated(const char* text);

// When set, srand() ignores its argument and seeds with this value.
void ForceSeed(uint32_t seed);
void ClearForcedSeed();

}  // namespace win::port
