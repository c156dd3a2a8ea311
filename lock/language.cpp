// The compiled-in German texts and the choice of them.
#include "lock/language.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/messages.h"

namespace lock {

namespace {

struct Entry {
    const char* english;
    const char* german;
};

// Made from po/de.po by the build (msgcat's string table, one entry a line).
constexpr Entry kGerman[] = {
#include "lock/german_messages.inc"
};

}  // namespace

const char* GermanMessage(const char* english) {
    const std::string_view wanted(english);
    for (const Entry& e : kGerman)
        if (wanted == e.english) return e.german;
    return nullptr;
}

void UseLanguageFromProgram() {
    const char* value = std::getenv(kLanguageVariable);
    const bool german = value && std::strcmp(value, "de") == 0;
    unsetenv(kLanguageVariable);
    win::SetMessageTranslator(german ? GermanMessage : nullptr);
}

}  // namespace lock
