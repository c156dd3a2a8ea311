// The .mo reader: a header of 32-bit numbers, two tables of (length, offset) pairs, and the texts
// they point at, each followed by a zero byte. Every number is checked against the file's size.
#include "app/catalog.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace app {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr size_t kMaxFile = 1 << 20;

struct Reader {
    std::string_view bytes;
    bool swapped = false;

    bool Word(size_t at, uint32_t& value) const {
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        value = swapped ? __builtin_bswap32(v) : v;
        return true;
    }
    // Text number `index` of the table at `table`: `length` bytes at its offset, then a zero.
    bool Text(uint32_t table, uint32_t index, std::string_view& text) const {
        uint32_t length = 0, offset = 0;
        const size_t at = static_cast<size_t>(table) + 8 * static_cast<size_t>(index);
        if (!Word(at, length) || !Word(at + 4, offset)) return false;
        if (offset > bytes.size() || bytes.size() - offset <= length || bytes[offset + length] != 0) return false;
        text = bytes.substr(offset, length);
        return true;
    }
};

}  // namespace

bool ParseCatalog(std::string_view bytes, Catalog& out, std::string& error) {
    out.clear();
    Reader r{bytes};
    uint32_t magic = 0, revision = 0, count = 0, originals = 0, translations = 0;
    if (!r.Word(0, magic) || (magic != kMagic && __builtin_bswap32(magic) != kMagic)) {
        error = "not a message catalog";
        return false;
    }
    r.swapped = magic != kMagic;
    if (!r.Word(4, revision) || !r.Word(8, count) || !r.Word(12, originals) || !r.Word(16, translations) ||
        (revision >> 16) > 1) {
        error = "a message catalog of an unknown revision";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        if (!r.Text(originals, i, original) || !r.Text(translations, i, translation)) {
            error = "a damaged message catalog (entry " + std::to_string(i) + ")";
            out.clear();
            return false;
        }
        // A plural entry holds its forms one after the other, each ending with a zero.
        original = original.substr(0, original.find('\0'));
        translation = translation.substr(0, translation.find('\0'));
        if (original.empty() || translation.empty() || original.find('\x04') != std::string_view::npos) continue;
        out.emplace(original, translation);
    }
    return true;
}

bool ReadCatalog(const std::string& path, Catalog& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string bytes;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kMaxFile) {
            error = path + ": too large for a message catalog";
            return false;
        }
    }
    if (!ParseCatalog(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace app
