// The start-up options on arbitrary argument lists (the input's bytes, split at zero bytes; the
// first byte says whether a display is set and whether $XSCREENSAVER_WINDOW is).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::vector<std::string> args(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    std::string window;
    if (flags & 2) {
        window = args.back();
        args.pop_back();
    }
    const app::ParseOutcome r = app::ParseOptions(args, flags & 1, flags & 2 ? window.c_str() : nullptr);
    // Either it runs, or it ends with something said.
    if (!r.run && r.out.empty() && r.err.empty()) std::abort();
    if (r.run && r.exitCode != 0) std::abort();
    return 0;
}
