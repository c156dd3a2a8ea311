// The message catalog reader on arbitrary file bytes: it never reads outside them, and what it
// keeps is texts the file holds, each with its closing zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/catalog.h"

#define Check(ok)                                                   \
    do {                                                            \
        if (!(ok)) {                                                \
            std::fprintf(stderr, "check failed: %s\n", #ok);        \
            std::abort();                                           \
        }                                                           \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of its own, so that the sanitizer sees any read past the end.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    app::Catalog catalog;
    std::string error;
    const bool ok = app::ParseCatalog(bytes, catalog, error);
    if (!ok) Check(!error.empty() && catalog.empty());
    for (const auto& [original, translation] : catalog) {
        Check(!original.empty() && !translation.empty());
        Check(bytes.find(original + '\0') != std::string::npos);
        Check(bytes.find(translation + '\0') != std::string::npos);
    }
    return 0;
}
