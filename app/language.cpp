// Choosing the run's language, by the rules gettext follows, and installing its catalog.
#include "app/language.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/keys/keymap.h"
#include "platform/messages.h"
#include "platform/port.h"

#ifndef KORVANE_LOCALEDIR
#define KORVANE_LOCALEDIR "/usr/share/locale"
#endif

namespace app {

namespace {

// The program's own messages in the run's language; empty: English as written.
Catalog& ProgramMessages() {
    static Catalog messages;  // the process's language, chosen once at start
    return messages;
}

std::string& MessagesLanguage() {
    static std::string language;  // chosen once at start
    return language;
}

bool NoLanguage(std::string_view name) {
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

LocaleVariables LocaleVariables::FromEnvironment() {
    return {Env("LANGUAGE"), Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")};
}

namespace {

struct Choice {
    std::string folder;
    bool noLanguage = false;  // C, POSIX or none chose it
};

Choice Choose(const LocaleVariables& v, const std::function<bool(const std::string&)>& hasCatalog) {
    const std::string& locale = !v.all.empty() ? v.all : !v.messages.empty() ? v.messages : v.lang;
    // As gettext: with the plain C locale no list of languages counts.
    if (locale.empty() || locale == "C" || locale == "POSIX") return {"de", true};
    std::string_view list = v.language.empty() ? std::string_view(locale) : std::string_view(v.language);
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (entry.empty()) continue;
        if (NoLanguage(entry)) return {"de", true};
        const std::string territory(entry.substr(0, entry.find_first_of(".@")));
        const std::string language(entry.substr(0, entry.find_first_of("_.@")));
        if (hasCatalog(territory)) return {territory};
        if (language == "de" || hasCatalog(language)) return {language};
    }
    return {"en"};
}

const char* LookUp(const char* english) {
    const Catalog& messages = ProgramMessages();
    auto found = messages.find(english);
    return found == messages.end() ? nullptr : found->second.c_str();
}

}  // namespace

std::string ChooseCatalog(const LocaleVariables& v, const std::function<bool(const std::string&)>& hasCatalog) {
    return Choose(v, hasCatalog).folder;
}

bool ProgramMessagesTranslated(const LocaleVariables& v) {
    return !Choose(v, [](const std::string&) { return false; }).noLanguage;
}

std::string CatalogFolder() {
#ifdef KORVANE_BUILD_DIR
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const std::string path(exe, static_cast<size_t>(n));
        if (path.substr(0, path.rfind('/')) == KORVANE_BUILD_DIR) return KORVANE_BUILD_DIR "/locale";
    }
#endif
    return KORVANE_LOCALEDIR;
}

std::string CatalogPath(const std::string& folder, const std::string& language) {
    return folder + "/" + language + "/LC_MESSAGES/" + kTextDomain + ".mo";
}

std::unordered_map<std::string, std::string> ModuleTranslations(const Catalog& catalog) {
    std::unordered_map<std::string, std::string> table;
    std::string original, translation;
    for (const auto& [from, to] : catalog)
        if (win::backend::Windows1252FromUtf8(from, original) && win::backend::Windows1252FromUtf8(to, translation))
            table.emplace(original, translation);
    return table;
}

void UseCatalog(const Catalog& catalog, bool programMessages) {
    win::port::SetTranslations(ModuleTranslations(catalog));
    ProgramMessages() = programMessages ? catalog : Catalog();
    win::SetMessageTranslator(LookUp);
}

void InstallLanguage() {
    // The C library's locale stays "C": the variables are read here, and character classes (a
    // script's letters, mnemonics), number forms and the library's own messages never change
    // with the user's locale.
    MessagesLanguage().clear();
    const std::string folder = CatalogFolder();
    const LocaleVariables variables = LocaleVariables::FromEnvironment();
    const std::string language = ChooseCatalog(variables, [&folder](const std::string& name) {
        struct stat st {};
        return stat(CatalogPath(folder, name).c_str(), &st) == 0;
    });
    Catalog catalog;
    std::string error;
    if (!ReadCatalog(CatalogPath(folder, language), catalog, error)) return;
    const bool translated = ProgramMessagesTranslated(variables);
    UseCatalog(catalog, translated);
    if (translated) MessagesLanguage() = language;
}

const std::string& ProgramMessagesLanguage() { return MessagesLanguage(); }

}  // namespace app
