// The process's memory as the kernel tells it (/proc/self/smaps): which ranges are locked (never
// swapped) and left out of core files, and whether a text lies in locked memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace locked_memory {

struct Range {
    uintptr_t start = 0, end = 0;
    bool locked = false;    // VmFlags "lo"
    bool dontDump = false;  // VmFlags "dd"
    bool readable = false;
};

inline std::vector<Range> Ranges() {
    std::vector<Range> out;
    std::ifstream in("/proc/self/smaps");
    std::string line;
    while (std::getline(in, line)) {
        uintptr_t a = 0, b = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &a, &b, perms) == 3 && line.find(':') > line.find(' ')) {
            out.push_back({a, b, false, false, perms[0] == 'r'});
        } else if (line.rfind("VmFlags:", 0) == 0 && !out.empty()) {
            std::istringstream flags(line.substr(8));
            for (std::string f; flags >> f;) {
                out.back().locked |= f == "lo";
                out.back().dontDump |= f == "dd";
            }
        }
    }
    return out;
}

// The range that holds `p`; an empty one when none does.
inline Range RangeOf(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    for (const Range& r : Ranges())
        if (at >= r.start && at < r.end) return r;
    return {};
}

// Whether [start, end) holds `text`. Locked ranges include stack pages, parts of which the address
// sanitizer marks unreadable: this look is not its business.
__attribute__((no_sanitize("address"))) inline bool Holds(uintptr_t start, uintptr_t end, const std::string& text) {
    const auto* p = reinterpret_cast<const volatile unsigned char*>(start);
    const size_t size = end - start;
    for (size_t i = 0; i + text.size() <= size; ++i) {
        size_t k = 0;
        while (k < text.size() && p[i + k] == static_cast<unsigned char>(text[k])) ++k;
        if (k == text.size()) return true;
    }
    return false;
}

// Whether any locked range holds `text`.
inline bool InLockedMemory(const std::string& text) {
    for (const Range& r : Ranges())
        if (r.locked && r.readable && Holds(r.start, r.end, text)) return true;
    return false;
}

}  // namespace locked_memory
