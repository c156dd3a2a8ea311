#include "platform/backend/x11/xresources.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace win::backend::x11 {

namespace {

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The value as a whole number of dots per inch, or 0 when it is not a plain decimal number
// (digits, at most one point) in range.
int Dots(std::string_view value) {
    if (value.empty() || value.size() > 16 || value[0] < '0' || value[0] > '9') return 0;
    if (value.find_first_not_of("0123456789.") != std::string_view::npos) return 0;
    if (value.find('.') != value.rfind('.')) return 0;
    const double v = std::strtod(std::string(value).c_str(), nullptr);
    if (v < kMinDpi - 0.5 || v >= kMaxDpi + 0.5) return 0;
    return static_cast<int>(std::lround(v));
}

}  // namespace

int DpiFromResources(const char* resources) {
    if (!resources) return kDefaultDpi;
    std::string_view rest = resources;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const int dots = Dots(Trim(line.substr(colon + 1)));
        return dots ? dots : kDefaultDpi;
    }
    return kDefaultDpi;
}

}  // namespace win::backend::x11
