// The profile document on arbitrary file bytes, then one write (a key set, a key deleted or a
// section deleted) with names often taken from the file itself. After the write:
// - the written key reads back exactly (its value without the outer blanks), or as missing;
// - every other section and key of the file reads the same as before;
// - every line the write did not touch is still there, byte for byte and in its order: a set adds
//   at most three lines or changes one, a deletion only drops the lines of that key or section,
//   and a last line without an LF may gain one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/ansi_case.h"
#include "platform/kernel/profile.h"

namespace {

using win::profile::Document;
using win::profile::FindValue;
using win::profile::TrimBlanks;

// A failed check names itself before the fuzzer records the input.
#define Check(ok)                                                                     \
    do {                                                                              \
        if (!(ok)) {                                                                  \
            std::fprintf(stderr, "check failed, line %d: %s\n", __LINE__, #ok);       \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

std::vector<std::string_view> SplitAfterLf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t nl = bytes.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? bytes.size() : nl + 1;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// Names that look like sections ("[x]") and keys ("x=") in the file, found without the store's
// own rules, so that the checks also cover what it reads differently.
void CollectNames(std::string_view bytes, std::vector<std::string>& sections, std::vector<std::string>& keys) {
    for (std::string_view line : SplitAfterLf(bytes)) {
        const std::string_view t = TrimBlanks(line.substr(0, line.find_first_of("\r\n")));
        if (t.size() > 1 && t[0] == '[' && t.find(']') != std::string_view::npos) {
            if (sections.size() < 16) sections.emplace_back(t.substr(1, t.find(']') - 1));
        } else if (t.find('=') != std::string_view::npos) {
            if (keys.size() < 16) keys.emplace_back(t.substr(0, t.find('=')));
        }
    }
}

// Names and values come to the store as C texts, which end at their first zero byte.
std::string AsCText(const std::string& s) { return s.substr(0, s.find('\0')); }

// A name from the file or a fresh one.
std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& fromFile) {
    if (!fromFile.empty() && in.ConsumeBool()) return AsCText(fromFile[in.ConsumeIntegralInRange<size_t>(0, fromFile.size() - 1)]);
    return AsCText(in.ConsumeRandomLengthString(24));
}

bool Same(std::string_view a, std::string_view b) { return win::kernel_internal::AnsiEqualNoCase(TrimBlanks(a), TrimBlanks(b)); }

std::optional<std::string> Value(std::string_view bytes, std::string_view section, std::string_view key) {
    const std::optional<std::string_view> v = FindValue(bytes, section, key);
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

enum class Op { Set, EraseKey, EraseSection };

// `before` is a subsequence of `after` (insertions only, at most `budget` lines), where the old
// last line may reappear with an LF added.
bool OnlyInserted(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after, size_t budget) {
    size_t i = 0, j = 0;
    while (i < before.size() && j < after.size()) {
        const std::string_view a = before[i], b = after[j];
        const bool openLast = i + 1 == before.size() && (a.empty() || a.back() != '\n');
        if (a == b || (openLast && b.size() > a.size() && b.substr(0, a.size()) == a &&
                       (b.substr(a.size()) == "\n" || (b.substr(a.size()) == "\r\n" && a.back() != '\r')))) {
            ++i, ++j;
        } else if (budget > 0) {
            --budget, ++j;
        } else {
            return false;
        }
    }
    return i == before.size() && after.size() - j <= budget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Op op = static_cast<Op>(in.ConsumeIntegralInRange<int>(0, 2));
    const std::string fileHead = in.ConsumeRandomLengthString(4096);
    std::vector<std::string> sections, keys;
    CollectNames(fileHead, sections, keys);
    const std::string section = PickName(in, sections);
    const std::string key = PickName(in, keys);
    const std::string value = AsCText(in.ConsumeRandomLengthString(32));
    const std::string before = fileHead + in.ConsumeRemainingBytesAsString();
    CollectNames(before, sections, keys);

    // What the store's write refuses never reaches the document.
    if (!win::profile::WritableSectionName(section)) return 0;
    if (op != Op::EraseSection && !win::profile::WritableKeyName(key)) return 0;
    if (op == Op::Set && !win::profile::WritableValue(value)) return 0;

    sections.push_back(section);
    keys.push_back(key);
    std::vector<std::optional<std::string>> was;
    for (const std::string& s : sections)
        for (const std::string& k : keys) was.push_back(Value(before, s, k));

    Document doc = Document::Parse(before);
    Check(doc.Find(section, key) == FindValue(before, section, key));
    const bool changed = op == Op::Set        ? doc.Set(section, key, value)
                         : op == Op::EraseKey ? doc.EraseKey(section, key)
                                              : doc.EraseSection(section);
    const std::string& after = doc.Serialize();
    if (!changed) Check(after == before);

    // Reads: the written one as written, every other as before.
    size_t n = 0;
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            const std::optional<std::string> now = Value(after, s, k);
            const bool written = Same(s, section) && (op == Op::EraseSection || Same(k, key));
            if (!written)
                Check(now == was[n]);
            else if (op == Op::Set)
                Check(now && *now == TrimBlanks(value));
            else
                Check(!now);
            ++n;
        }
    }

    // Bytes: untouched lines stay.
    const std::vector<std::string_view> a = SplitAfterLf(before), b = SplitAfterLf(after);
    if (!changed) return 0;
    if (op == Op::Set) {
        if (a.size() == b.size()) {
            size_t differ = 0;
            for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
            Check(differ == 1);
        } else {
            Check(OnlyInserted(a, b, 3));
        }
        return 0;
    }
    // A deletion drops whole lines and keeps the rest in order: each dropped line is a copy of
    // the key, or belongs to a run that starts with the section's header.
    size_t i = 0;
    bool inDroppedRun = false;
    for (size_t j = 0; j <= b.size(); ++j) {
        while (i < a.size() && (j == b.size() || a[i] != b[j])) {
            const std::string line(a[i].substr(0, a[i].find_first_of("\r\n")));
            if (op == Op::EraseKey) {
                Check(FindValue("[" + section + "]\n" + line, section, key).has_value());
            } else {
                const bool header = FindValue(line + "\nzz=1\n", section, "zz").has_value();
                Check(header || inDroppedRun);
                inDroppedRun = true;
            }
            ++i;
        }
        if (j < b.size()) {
            Check(i < a.size());
            ++i;
            inDroppedRun = false;
        }
    }
    return 0;
}
