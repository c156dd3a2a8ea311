// The profile store's parts: where a profile file lives, reading and writing it safely, and the
// text model that keeps every line it does not change byte for byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::profile {

// The path of `file` inside the profile folder, or nothing when the name could leave the folder
// (a '/', "..", an absolute or hidden name) or the folder is unknown.
std::optional<std::string> ResolvePath(const char* file);

// The whole file, or nothing when it is missing or not a regular file. Never creates anything.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates `dir` and its missing parents with mode 0700.
bool MakeFolder(const std::string& dir);

// A profile file as lines. Sections and keys compare without regard to ANSI letter case; the
// first of duplicate sections or keys is the one that counts.
class Document {
public:
    static Document Parse(std::string_view bytes);
    std::string Serialize() const;

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Each returns true when the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    struct Line {
        std::string text;  // without the line end
        std::string eol;   // "\n", "\r\n", or "" for a last line without one
    };
    struct Range {
        size_t header, end;  // the header line, and one past the section's last line
    };

    std::optional<Range> FindSection(std::string_view section) const;
    std::string DefaultEol() const;

    std::vector<Line> lines_;
};

// Names and values that cannot be written without changing the file's structure.
bool WritableSectionName(std::string_view name);
bool WritableKeyName(std::string_view name);
bool WritableValue(std::string_view value);

// Creates the folder when needed, locks the file, re-reads it, applies `change` and, when that
// reports a change, replaces the file atomically. False when any step fails.
bool ApplyChange(const std::string& path, const std::function<bool(Document&)>& change);

// Blanks (spaces and tabs) taken off both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace win::profile
