// Message catalogs: the compiled form msgfmt writes (.mo), read into a table of texts.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace app {

// Original text to translation, both UTF-8 as the catalog holds them. Left out: the header (the
// empty original), untranslated entries, entries with a context, plural forms after the first.
using Catalog = std::unordered_map<std::string, std::string>;

// Reads `bytes`, a whole .mo file of either byte order. False with a one-line `error` when it
// is not one (bad magic, a table or text outside the file, a text without its closing zero).
bool ParseCatalog(std::string_view bytes, Catalog& out, std::string& error);
// Reads the file at `path` (at most 1 MiB). False with `error` when it cannot be read or parsed.
bool ReadCatalog(const std::string& path, Catalog& out, std::string& error);

}  // namespace app
