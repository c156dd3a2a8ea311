// The language of the run, chosen once at start from the locale's variables: the catalog it
// reads, the module's texts translated through it, and the program's own messages.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "app/catalog.h"
#include "platform/messages.h"

namespace app {

// The catalogs' name, as in LOCALEDIR/LANGUAGE/LC_MESSAGES/korvane-bitmap6.mo.
constexpr char kTextDomain[] = "korvane-bitmap6";

struct LocaleVariables {
    std::string language;  // $LANGUAGE: a list of languages, ':' between them
    std::string all;       // $LC_ALL
    std::string messages;  // $LC_MESSAGES
    std::string lang;      // $LANG
    static LocaleVariables FromEnvironment();
};

// The catalog's language folder to read. The locale is the first of LC_ALL, LC_MESSAGES and LANG
// that is set; C or POSIX (or none) reads "de", the module's own language, and ignores LANGUAGE.
// Otherwise the entries of LANGUAGE (else the locale itself) are taken in order: an entry named
// C or POSIX or whose language is German gives "de", one whose folder (language_TERRITORY, then
// language) `hasCatalog` gives that folder; after the last entry, "en".
std::string ChooseCatalog(const LocaleVariables& variables, const std::function<bool(const std::string&)>& hasCatalog);

// Whether the program's own messages follow that catalog: not when C, POSIX or no language chose
// it. Scripts and logs read those messages in C; there they stay English, as written.
bool ProgramMessagesTranslated(const LocaleVariables& variables);

// Where the catalogs are: the build tree's own folder when this program is the build's, else
// the installed LOCALEDIR.
std::string CatalogFolder();
std::string CatalogPath(const std::string& folder, const std::string& language);

// The module's translations out of a catalog: the entries whose original and translation are both
// Windows-1252 texts, converted; the program's own messages (other originals) are not among the
// module's texts and do no harm.
std::unordered_map<std::string, std::string> ModuleTranslations(const Catalog& catalog);

// Makes `catalog` the run's: the module's texts go through it, and Tr's too when `programMessages`.
void UseCatalog(const Catalog& catalog, bool programMessages = true);
// Once at start: the catalog ChooseCatalog picks from the environment, UseCatalog. A catalog that is missing or cannot be read leaves the
// resources' own texts.
void InstallLanguage();

// The language of the program's own messages, as the catalog's folder ("de"); empty: as written.
const std::string& ProgramMessagesLanguage();

// One of the program's own messages (English, UTF-8) in the language of the run.
using win::Tr;

}  // namespace app
