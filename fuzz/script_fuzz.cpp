// The headless input script parser on arbitrary text: it either accepts the text or says which
// line is wrong, and never reads or writes out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<win::backend::ScriptedEvent> events;
    std::string error;
    if (!win::backend::ParseScript(text, events, error) && error.rfind("line ", 0) != 0) std::abort();
    return 0;
}
