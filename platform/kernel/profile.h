// The profile store's parts: where a profile file lives, reading and writing it safely, and the
// text model that keeps every line it does not change byte for byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <cstddef>
#include <cstdint>

namespace win::profile {

// The path of `file` inside the profile folder, or nothing when the name could leave the folder
// (a '/', "..", an absolute or hidden name) or the folder is unknown.
std::optional<std::string> ResolvePath(const char* file);

// Profile files larger than this are refused: reading one gives the defaults, writing it fails
// and leaves it as it is. Settings take a few hundred bytes; the cap only keeps a huge or
// hostile file from costing the saver its memory.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

// A profile file's bytes, or why there are none.
struct FileBytes {
    enum Status { Read, Missing, Refused } status = Missing;
    std::string bytes;   // Read: the whole file
    std::string reason;  // Refused: why, as a phrase ("it is not a regular file")
};

// Reads the whole file into memory of its own size, never more than kMaxFileBytes. Only a
// regular file is read; reading never creates anything.
FileBytes ReadWholeFile(const std::string& path);

// Creates `dir` and its missing parents with mode 0700.
bool MakeFolder(const std::string& dir);

// The value of `key` in the first section named `section` of a profile file's bytes (the first
// copy of the key there), found without copying anything.
std::optional<std::string_view> FindValue(std::string_view bytes, std::string_view section, std::string_view key);

// A profile file being changed. Sections and keys compare without regard to ANSI letter case;
// the first of duplicate sections or keys is the one that counts. Every line a change does not
// touch keeps its bytes.
class Document {
public:
    static Document Parse(std::string bytes);
    const std::string& Serialize() const { return bytes_; }

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Each returns true when the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    std::string DefaultEol() const;

    std::string bytes_;
};

// Names and values that cannot be written without changing the file's structure.
bool WritableSectionName(std::string_view name);
bool WritableKeyName(std::string_view name);
bool WritableValue(std::string_view value);

// How long a writer waits for another program's lock before it gives up.
constexpr int kLockWaitMs = 2000;

// Creates the folder when needed, locks the file, re-reads it, applies `change` and, when that
// reports a change, replaces the file atomically, keeping its owner, group and mode. False when
// any step fails, with `reason` saying why; the file is then as it was.
bool ApplyChange(const std::string& path, const std::function<bool(Document&)>& change, std::string& reason);

// A value as GetPrivateProfileInt reads it.
uint16_t IntOf(std::string_view value, int16_t defaultValue);

// Blanks (spaces and tabs) taken off both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace win::profile
