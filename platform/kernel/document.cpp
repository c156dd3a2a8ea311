// The text model of a profile file. Lines the caller does not change are written back exactly as
// they were read, whatever bytes they hold, so that a rewrite loses nothing another program put there.
#include <algorithm>

#include "platform/kernel/ansi_case.h"
#include "platform/kernel/profile.h"

namespace win::profile {

namespace {

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// A line is a section header ("[name]"), a key ("key=value"), or anything else (comments, blank
// lines, junk), which is kept but means nothing.
Parsed Classify(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    if (t.empty() || t[0] == ';') return {};
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) return {};
        return {Kind::Section, TrimBlanks(t.substr(1, close - 1)), {}};
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    return {Kind::Key, TrimBlanks(t.substr(0, eq)), TrimBlanks(t.substr(eq + 1))};
}

bool IsKey(std::string_view text, std::string_view key) {
    const Parsed p = Classify(text);
    return p.kind == Kind::Key && kernel_internal::AnsiEqualNoCase(p.name, key);
}

bool HasAny(std::string_view text, std::string_view bytes) { return text.find_first_of(bytes) != std::string_view::npos; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool WritableSectionName(std::string_view name) {
    name = TrimBlanks(name);
    return !name.empty() && !HasAny(name, std::string_view("]\r\n", 3));
}

bool WritableKeyName(std::string_view name) {
    name = TrimBlanks(name);
    return !name.empty() && name[0] != '[' && name[0] != ';' && !HasAny(name, "=\r\n");
}

bool WritableValue(std::string_view value) { return !HasAny(value, "\r\n"); }

Document Document::Parse(std::string_view bytes) {
    Document doc;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t nl = bytes.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, nl - pos);
            line.eol.assign(1, '\n');  // not = "\n": GCC 12 -O3 warns falsely (-Wrestrict)
            pos = nl + 1;
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.eol = "\r\n";
            }
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string Document::DefaultEol() const {
    for (const Line& l : lines_)
        if (!l.eol.empty()) return l.eol;
    return "\n";
}

std::string Document::Serialize() const {
    const std::string eol = DefaultEol();
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // Only the last line may lack its end; a line that stopped being last gets one.
        out += (lines_[i].eol.empty() && i + 1 < lines_.size()) ? eol : lines_[i].eol;
    }
    return out;
}

std::optional<Document::Range> Document::FindSection(std::string_view section) const {
    section = TrimBlanks(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = Classify(lines_[i].text);
        if (p.kind != Kind::Section || !kernel_internal::AnsiEqualNoCase(p.name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && Classify(lines_[end].text).kind != Kind::Section) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::string_view> Document::Find(std::string_view section, std::string_view key) const {
    const std::optional<Range> r = FindSection(section);
    if (!r) return std::nullopt;
    key = TrimBlanks(key);
    for (size_t i = r->header + 1; i < r->end; ++i) {
        const Parsed p = Classify(lines_[i].text);
        if (p.kind == Kind::Key && kernel_internal::AnsiEqualNoCase(p.name, key)) return p.value;
    }
    return std::nullopt;
}

bool Document::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const std::string eol = DefaultEol();
    const std::optional<Range> r = FindSection(section);
    if (!r) {
        if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) lines_.push_back({"", eol});
        lines_.push_back({"[" + std::string(section) + "]", eol});
        lines_.push_back({std::string(key) + "=" + std::string(value), eol});
        return true;
    }
    size_t insertAt = r->header + 1;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        const Parsed p = Classify(lines_[i].text);
        if (p.kind != Kind::Key) continue;
        if (kernel_internal::AnsiEqualNoCase(p.name, key)) {
            if (p.value == value) return false;
            // The key keeps the spelling it had in the file.
            lines_[i].text = std::string(p.name) + "=" + std::string(value);
            return true;
        }
        insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(insertAt), Line{std::string(key) + "=" + std::string(value), eol});
    return true;
}

bool Document::EraseKey(std::string_view section, std::string_view key) {
    const std::optional<Range> r = FindSection(section);
    if (!r) return false;
    key = TrimBlanks(key);
    const auto first = lines_.begin() + static_cast<ptrdiff_t>(r->header + 1);
    const auto last = lines_.begin() + static_cast<ptrdiff_t>(r->end);
    // Every copy in the section goes, so that the key then reads as missing.
    const auto kept = std::remove_if(first, last, [&](const Line& l) { return IsKey(l.text, key); });
    if (kept == last) return false;
    lines_.erase(kept, last);
    return true;
}

bool Document::EraseSection(std::string_view section) {
    bool changed = false;
    // Every section of that name goes, so that the section then reads as missing.
    while (const std::optional<Range> r = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(r->header), lines_.begin() + static_cast<ptrdiff_t>(r->end));
        changed = true;
    }
    return changed;
}

}  // namespace win::profile
