// The text model of a profile file. A change splices the file's bytes at one place, so lines the
// caller does not change are written back exactly as they were read, whatever bytes they hold,
// and no per-line copy of the file is ever made: a huge file costs its own size, not a multiple.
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

// One line of the file: its text runs from `begin` to `textEnd`, its line end to `end`.
struct Span {
    size_t begin = 0, textEnd = 0, end = 0;
    bool lf = false;  // ends with LF (or CR LF); only the file's last line may lack one
    std::string_view text;
};

// Walks the lines of `bytes`. Lines end with LF or CR LF; the file's last line may end with a
// lone CR, which then is its line end too, so its value reads the same before and after another
// write gives it an LF.
class Lines {
public:
    explicit Lines(std::string_view bytes, size_t from = 0) : bytes_(bytes), pos_(from) {}
    bool Next(Span& s) {
        if (pos_ >= bytes_.size()) return false;
        s.begin = pos_;
        const size_t nl = bytes_.find('\n', pos_);
        s.lf = nl != std::string_view::npos;
        s.end = s.lf ? nl + 1 : bytes_.size();
        s.textEnd = s.lf ? nl : bytes_.size();
        if (s.textEnd > s.begin && bytes_[s.textEnd - 1] == '\r') --s.textEnd;
        s.text = bytes_.substr(s.begin, s.textEnd - s.begin);
        pos_ = s.end;
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_;
};

bool IsSection(std::string_view text, std::string_view section) {
    const Parsed p = Classify(text);
    return p.kind == Kind::Section && kernel_internal::AnsiEqualNoCase(p.name, section);
}

// The first section named `section`: its header line, and the position one past its last line.
struct Found {
    Span header;
    size_t end = 0;
};

std::optional<Found> FindSection(std::string_view bytes, std::string_view section) {
    Lines lines(bytes);
    Span s;
    while (lines.Next(s)) {
        if (!IsSection(s.text, section)) continue;
        Found f{s, s.end};
        Lines rest(bytes, s.end);
        Span r;
        while (rest.Next(r) && Classify(r.text).kind != Kind::Section) f.end = r.end;
        return f;
    }
    return std::nullopt;
}

// What a line without an LF needs so that a line can follow it: the LF after its lone CR, or a
// whole line end.
std::string EndFor(const Span& s, const std::string& eol) {
    if (s.lf) return {};
    return s.textEnd < s.end ? "\n" : eol;
}

// Keeps every line of `bytes` except those `drop` picks; true when any was dropped.
template <typename Drop>
bool DropLines(std::string& bytes, Drop drop) {
    std::string kept;
    kept.reserve(bytes.size());
    Lines lines(bytes);
    Span s;
    bool dropped = false;
    while (lines.Next(s)) {
        if (drop(s))
            dropped = true;
        else
            kept.append(bytes, s.begin, s.end - s.begin);
    }
    if (dropped) bytes.swap(kept);
    return dropped;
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

std::optional<std::string_view> FindValue(std::string_view bytes, std::string_view section, std::string_view key) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    Lines lines(bytes);
    Span s;
    bool inSection = false;
    while (lines.Next(s)) {
        const Parsed p = Classify(s.text);
        if (p.kind == Kind::Section) {
            // Only the first section of that name counts.
            if (inSection) return std::nullopt;
            inSection = kernel_internal::AnsiEqualNoCase(p.name, section);
        } else if (inSection && p.kind == Kind::Key && kernel_internal::AnsiEqualNoCase(p.name, key)) {
            return p.value;
        }
    }
    return std::nullopt;
}

Document Document::Parse(std::string bytes) {
    Document doc;
    doc.bytes_ = std::move(bytes);
    return doc;
}

std::optional<std::string_view> Document::Find(std::string_view section, std::string_view key) const {
    return FindValue(bytes_, section, key);
}

// New lines end like the file's first line that has an end; a file whose only end is its last
// line's lone CR gets CR LF, which that CR then becomes part of.
std::string Document::DefaultEol() const {
    const size_t nl = bytes_.find('\n');
    if (nl != std::string::npos) return nl > 0 && bytes_[nl - 1] == '\r' ? "\r\n" : "\n";
    return !bytes_.empty() && bytes_.back() == '\r' ? "\r\n" : "\n";
}

bool Document::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const std::string eol = DefaultEol();
    const std::string line = std::string(key) + "=" + std::string(value) + eol;
    const std::optional<Found> f = FindSection(bytes_, section);
    if (!f) {
        std::string tail;
        Lines lines(bytes_);
        Span s, last;
        bool any = false;
        while (lines.Next(s)) last = s, any = true;
        if (any) {
            tail = EndFor(last, eol);
            if (!TrimBlanks(last.text).empty()) tail += eol;
        }
        bytes_ += tail + "[" + std::string(section) + "]" + eol + line;
        return true;
    }
    Span after = f->header;  // the new key goes after the section's last key
    Lines lines(bytes_, f->header.end);
    Span s;
    while (lines.Next(s) && s.begin < f->end) {
        const Parsed p = Classify(s.text);
        if (p.kind != Kind::Key) continue;
        if (kernel_internal::AnsiEqualNoCase(p.name, key)) {
            if (p.value == TrimBlanks(value)) return false;  // it would read the same
            // The key keeps the spelling it had in the file.
            bytes_.replace(s.begin, s.textEnd - s.begin, std::string(p.name) + "=" + std::string(value));
            return true;
        }
        after = s;
    }
    bytes_.insert(after.end, EndFor(after, eol) + line);
    return true;
}

bool Document::EraseKey(std::string_view section, std::string_view key) {
    const std::optional<Found> f = FindSection(bytes_, TrimBlanks(section));
    if (!f) return false;
    key = TrimBlanks(key);
    // Every copy in the section goes, so that the key then reads as missing.
    return DropLines(bytes_, [&](const Span& s) {
        if (s.begin < f->header.end || s.begin >= f->end) return false;
        const Parsed p = Classify(s.text);
        return p.kind == Kind::Key && kernel_internal::AnsiEqualNoCase(p.name, key);
    });
}

bool Document::EraseSection(std::string_view section) {
    section = TrimBlanks(section);
    // Every section of that name goes with its lines, so that the section then reads as missing;
    // one pass, however many copies there are.
    bool inErased = false;
    return DropLines(bytes_, [&](const Span& s) {
        const Parsed p = Classify(s.text);
        if (p.kind == Kind::Section) inErased = kernel_internal::AnsiEqualNoCase(p.name, section);
        return inErased;
    });
}

// An optional '-', then decimal digits up to the first other byte, computed in 16 bits. A value
// without any digit reads as the default, like a missing one.
uint16_t IntOf(std::string_view value, int16_t defaultValue) {
    size_t i = 0;
    const bool negative = i < value.size() && value[i] == '-';
    if (negative) ++i;
    const size_t firstDigit = i;
    uint16_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        result = static_cast<uint16_t>(result * 10u + static_cast<unsigned>(value[i] - '0'));
    if (i == firstDigit) return static_cast<uint16_t>(defaultValue);
    return negative ? static_cast<uint16_t>(0u - result) : result;
}

}  // namespace win::profile
