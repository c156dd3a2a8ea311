// The module's string table, as installed by the resources, and LoadString over it; the shown
// texts' translations.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel/port.h"
#include "platform/state.h"

namespace win {

namespace {
struct StringTable {
    std::vector<port::StringEntry> entries;
};
struct Translations {
    std::unordered_map<std::string, std::string> table;
};
}  // namespace

void port::SetTranslations(std::unordered_map<std::string, std::string> table) {
    platform_state::Setting<Translations>().table = std::move(table);
}

// The result is either `text` itself or a pointer into the stored table, so it must not be kept
// past the next SetTranslations, which replaces that table.
const char* port::Translated(const char* text) {
    if (!text) return text;
    const auto& table = platform_state::Setting<Translations>().table;
    if (table.empty()) return text;
    auto found = table.find(text);
    return found == table.end() ? text : found->second.c_str();
}

void port::SetStringTable(const StringEntry* entries, size_t count) {
    // A null `entries` counts as no entries whatever `count` says, which empties the table.
    platform_state::Setting<StringTable>().entries.assign(entries, entries + (entries ? count : 0));
}

int16_t LoadString(HINSTANCE, UINT id, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    for (const port::StringEntry& e : platform_state::Setting<StringTable>().entries) {
        // An entry without text does not end the search, so a later one with the same id can still
        // answer; otherwise the first match wins.
        if (e.id != id || !e.text) continue;
        const char* text = e.shown ? port::Translated(e.text) : e.text;
        size_t n = std::strlen(text);
        // One byte is kept for the terminator: with `size` 5, a text of 6 bytes is cut to 4 and 4
        // is returned.
        if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
        return static_cast<int16_t>(n);
    }
    return 0;
}

}  // namespace win
