// The run's language: which catalog the locale's variables choose, the .mo reader on good and
// damaged files, and the built catalogs against the module's own texts.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

#include "app/language.h"
#include "app/options.h"
#include "lock/helpers.h"
#include "lock/language.h"
#include "platform/messages.h"
#include "platform/png/png_io.h"
#include "module/module.h"
#include "platform/api.h"
#include "platform/keys/keymap.h"
#include "platform/port.h"

namespace app {
namespace {

TEST(Language, CatalogChosenAsGettextWouldWithGermanForNoLanguageAndEnglishForTheRest) {
    // Catalogs there are: English, and a Brazilian one beside no plain Portuguese.
    const auto has = [](const std::string& name) { return name == "en" || name == "de" || name == "pt_BR"; };
    const struct {
        LocaleVariables v;
        const char* chosen;
    } cases[] = {
        {{"", "", "", ""}, "de"},                        // nothing set: the C locale
        {{"", "", "", "C"}, "de"},
        {{"", "", "", "POSIX"}, "de"},
        {{"en", "", "", "C"}, "de"},                     // LANGUAGE does not count with plain C
        {{"", "", "", "C.UTF-8"}, "de"},
        {{"en:de", "", "", "C.UTF-8"}, "en"},            // ... but does with C.UTF-8, as gettext has it
        {{"", "", "", "de_DE.UTF-8"}, "de"},
        {{"", "", "", "de_AT@euro"}, "de"},
        {{"", "", "", "en_GB.UTF-8"}, "en"},
        {{"", "", "", "fr_FR.UTF-8"}, "en"},             // no French catalog: English
        {{"", "", "", "pt_BR.UTF-8"}, "pt_BR"},
        {{"", "", "", "pt_PT.UTF-8"}, "en"},
        {{"", "de_DE.UTF-8", "", "en_GB.UTF-8"}, "de"},  // LC_ALL first
        {{"", "", "de_DE.UTF-8", "en_GB.UTF-8"}, "de"},  // then LC_MESSAGES
        {{"", "en_GB.UTF-8", "de_DE.UTF-8", ""}, "en"},
        {{"fr:de", "", "", "en_GB.UTF-8"}, "de"},        // LANGUAGE's first language that has texts
        {{"fr::en_US", "", "", "de_DE.UTF-8"}, "en"},
        {{"fr:es", "", "", "de_DE.UTF-8"}, "en"},        // none of them has any: English
        {{"de_CH", "", "", "en_GB.UTF-8"}, "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.language + "|" + c.v.all + "|" + c.v.messages + "|" + c.v.lang);
        EXPECT_EQ(ChooseCatalog(c.v, has), c.chosen);
    }
}

// A little-endian .mo file of `entries` (original, translation), built as msgfmt lays it out.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string head, texts;
    const uint32_t n = static_cast<uint32_t>(entries.size());
    const uint32_t originals = 28, translations = originals + 8 * n, start = translations + 8 * n;
    auto word = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t v : {0x950412deu, 0u, n, originals, translations, 0u, start}) word(head, v);
    std::string table[2];
    for (int side = 0; side < 2; ++side)
        for (const auto& e : entries) {
            const std::string& s = side == 0 ? e.first : e.second;
            word(table[side], static_cast<uint32_t>(s.size()));
            word(table[side], start + static_cast<uint32_t>(texts.size()));
            texts += s;
            texts += '\0';
        }
    return head + table[0] + table[1] + texts;
}

TEST(Language, CatalogReaderKeepsTranslationsAndLeavesOutHeaderContextsAndEmptyOnes) {
    const std::string file = MoFile({{"", "Language: en\n"},
                                     {"Kennwort", "Password"},
                                     {std::string("Datei\0Dateien", 13), std::string("file\0files", 10)},
                                     {"menu\x04" "Datei", "File"},
                                     {"Offen", ""}});
    Catalog c;
    std::string error;
    ASSERT_TRUE(ParseCatalog(file, c, error)) << error;
    EXPECT_EQ(c, (Catalog{{"Kennwort", "Password"}, {"Datei", "file"}}));
}

TEST(Language, DamagedCatalogsAreRefusedWholeWithoutReadingOutsideThem) {
    const std::string good = MoFile({{"Kennwort", "Password"}});
    std::string swapped = good;
    swapped[0] = 0x12;  // neither byte order's magic
    std::string pastEnd = good;
    pastEnd[28 + 4] = '\x7f';  // the original's offset far outside the file
    std::string unterminated = good.substr(0, good.size() - 1);
    std::string longer = good;
    longer[28] = 9;  // the original's length runs over its zero
    std::string countTooBig = good;
    countTooBig[8] = 100;
    for (const std::string& bad : {std::string(), good.substr(0, 10), swapped, pastEnd, unterminated, longer,
                                   countTooBig}) {
        Catalog c{{"left", "over"}};
        std::string error;
        EXPECT_FALSE(ParseCatalog(bad, c, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(c.empty());
    }
    Catalog c;
    std::string error;
    EXPECT_FALSE(ReadCatalog("/nonexistent/korvane.mo", c, error));
    EXPECT_NE(error.find("/nonexistent/korvane.mo"), std::string::npos);
}

TEST(Language, BigEndianCatalogsReadAsWell) {
    std::string file = MoFile({{"Kennwort", "Password"}});
    for (size_t at = 0; at + 4 <= 28 + 16; at += 4) std::swap(file[at], file[at + 3]), std::swap(file[at + 1], file[at + 2]);
    Catalog c;
    std::string error;
    ASSERT_TRUE(ParseCatalog(file, c, error)) << error;
    EXPECT_EQ(c, (Catalog{{"Kennwort", "Password"}}));
}

// The module's shown texts: the dialogs' captions and control texts, the string table's messages.
std::set<std::string> ShownTexts() {
    std::set<std::string> texts;
    for (uint16_t id : {2000, 2001, 2002, 2003, 150}) {
        const win::port::DialogTemplate* t = win::port::FindDialogTemplate(id);
        if (!t) continue;
        texts.insert(t->caption);
        for (size_t i = 0; i < t->count; ++i)
            if (t->items[i].text && *t->items[i].text) texts.insert(t->items[i].text);
    }
    for (win::UINT id : {1004, 1005, 1006}) {
        char text[256];
        win::LoadString(1, id, text, sizeof text);
        texts.insert(text);
    }
    return texts;
}

Catalog Built(const char* language) {
    Catalog c;
    std::string error;
    EXPECT_TRUE(ReadCatalog(CatalogPath(KORVANE_BUILD_DIR "/locale", language), c, error)) << error;
    return c;
}

TEST(Language, EnglishCatalogTranslatesEveryShownTextButThoseEnglishSharesAndNoNameOfASetting) {
    resources::Install();
    const auto table = ModuleTranslations(Built("en"));
    // Texts that read the same in English: names, the unit, the OK button.
    const std::set<std::string> same{"&OK", "ms", "K O R V A N E", "Korvane: Bitmap 6", "KORVANE - Information"};
    for (const std::string& text : ShownTexts()) {
        SCOPED_TRACE(win::backend::Utf8FromWindows1252(text));
        EXPECT_NE(table.count(text) == 1, same.count(text) == 1);
    }
    // The catalog holds all of its texts as Windows-1252 can show them.
    EXPECT_EQ(table.size(), Built("en").size());
    // Names of settings and files are looked up, never shown: no catalog changes them.
    win::port::SetTranslations({{"control.ini", "elsewhere.ini"}, {"PWProtected", "Off"}});
    char text[32];
    win::LoadString(1, 1001, text, sizeof text);
    EXPECT_STREQ(text, "control.ini");
    win::LoadString(1, 1000, text, sizeof text);
    EXPECT_STREQ(text, "PWProtected");
}

TEST(Language, GermanCatalogChangesNoTextOfTheModule) {
    resources::Install();
    const auto table = ModuleTranslations(Built("de"));
    for (const std::string& text : ShownTexts()) EXPECT_EQ(table.count(text), 0u) << text;
    EXPECT_FALSE(Built("de").empty());  // it holds the program's own messages
}

// The language the program's own messages come out in: the catalog the variables choose, and
// English as written where C, POSIX or no language chose it. One message of each layer that
// says something: the options, a back end's refusal, a picture file, the helpers.
TEST(Language, ProgramMessagesGermanInGermanAndEnglishInEnglishOtherLanguagesAndC) {
    const auto has = [](const std::string& name) { return name == "en" || name == "de"; };
    const struct {
        LocaleVariables v;
        bool german;
    } cases[] = {
        {{"", "", "", "de_DE.UTF-8"}, true},
        {{"", "", "", "de_AT@euro"}, true},
        {{"fr:de", "", "", "en_GB.UTF-8"}, true},
        {{"", "", "", "en_US.UTF-8"}, false},
        {{"", "fr_FR.UTF-8", "", "de_DE.UTF-8"}, false},
        {{"", "", "", ""}, false},  // the module's texts are German here; the messages stay as written
        {{"", "", "", "C"}, false},
        {{"", "C.UTF-8", "", "de_DE.UTF-8"}, false},
        {{"C:de", "", "", "de_DE.UTF-8"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.language + "|" + c.v.all + "|" + c.v.messages + "|" + c.v.lang);
        UseCatalog(Built(ChooseCatalog(c.v, has).c_str()), ProgramMessagesTranslated(c.v));
        const std::string unknown = ParseOptions({"--frob"}, false).err;
        const std::string noDisplay = ParseOptions({"--backend=x11"}, false).err;
        win::backend::Picture picture;
        std::string pictureError, helperError;
        win::backend::ReadPng("/nonexistent/desktop.png", picture, pictureError);
        lock::FindHelper("korvane-locker", "", "/nonexistent", helperError);
        if (c.german) {
            EXPECT_EQ(unknown.substr(0, unknown.find('[')),
                      "korvane-bitmap6: unbekannte Option --frob\nAufruf: korvane-bitmap6 ");
            EXPECT_EQ(noDisplay, "korvane-bitmap6: --backend=x11: keine Anzeige zu öffnen ($DISPLAY ist nicht gesetzt)\n");
            EXPECT_EQ(pictureError, "/nonexistent/desktop.png lässt sich nicht öffnen: No such file or directory");
            EXPECT_EQ(helperError, "das Hilfsprogramm korvane-locker fehlt (gesucht wurde /nonexistent/korvane-locker)");
        } else {
            EXPECT_EQ(unknown, "korvane-bitmap6: unknown option --frob\n" + UsageLine());
            EXPECT_EQ(noDisplay, "korvane-bitmap6: --backend=x11: no display to open ($DISPLAY is not set)\n");
            EXPECT_EQ(pictureError, "cannot open /nonexistent/desktop.png: No such file or directory");
            EXPECT_EQ(helperError, "the helper korvane-locker is missing (looked for /nonexistent/korvane-locker)");
        }
    }
    UseCatalog({});
}

// What the program tells the locker: the language of its own messages, from the environment.
TEST(Language, InstalledLanguageOfTheProgramsMessagesIsWhatTheLockerIsTold) {
    const struct {
        const char* lcAll;
        const char* told;
    } cases[] = {{"de_DE.UTF-8", "de"}, {"en_US.UTF-8", "en"}, {"C.UTF-8", ""}, {"fr_FR.UTF-8", "en"}};
    const char* const names[] = {"LC_ALL", "LANGUAGE"};
    std::optional<std::string> before[2];
    for (int i = 0; i < 2; ++i)
        if (const char* v = std::getenv(names[i])) before[i] = v;
    unsetenv("LANGUAGE");
    for (const auto& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        InstallLanguage();
        EXPECT_EQ(ProgramMessagesLanguage(), c.told) << c.lcAll;
    }
    for (int i = 0; i < 2; ++i) before[i] ? setenv(names[i], before[i]->c_str(), 1) : unsetenv(names[i]);
    UseCatalog({});
}

// The locker reads no catalog: its German table, compiled in from de.po, holds every German
// message the program's own catalog holds, word for word.
TEST(Language, LockersBuiltInGermanIsTheGermanCatalog) {
    const Catalog german = Built("de");
    ASSERT_GT(german.size(), 100u);
    for (const auto& [english, text] : german) EXPECT_STREQ(lock::GermanMessage(english.c_str()), text.c_str()) << english;
    EXPECT_EQ(lock::GermanMessage("no such message"), nullptr);
}

TEST(Language, FillPutsEachValueWhereItsNumberStands) {
    const struct {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* filled;
    } cases[] = {
        {"{1} of {2}", {"a", "b"}, "a of b"},
        {"{2} vor {1}", {"a", "b"}, "b vor a"},              // a translation may turn them round
        {"--{1} (--{1}=...)", {"size"}, "--size (--size=...)"},  // one value twice
        {"{1} and {3}", {"a", "b"}, "a and {3}"},            // a number without its value stays
        {"{0} {x} {12} {", {"a"}, "{0} {x} {12} {"},   // one digit, 1 to 9
        {"{1}", {"{2}", "b"}, "{2}"},                        // a value is not filled in again
    };
    for (const auto& c : cases) EXPECT_EQ(win::Fill(c.text, c.values), c.filled) << c.text;
}

TEST(Language, ProgramMessagesFollowTheCatalogInUse) {
    UseCatalog(Built("de"));
    EXPECT_STREQ(Tr("a password has at most 20 characters"), "ein Kennwort hat höchstens 20 Zeichen");
    EXPECT_STREQ(Tr("no such message"), "no such message");
    UseCatalog({});
    EXPECT_STREQ(Tr("a password has at most 20 characters"), "a password has at most 20 characters");
}

}  // namespace
}  // namespace app
