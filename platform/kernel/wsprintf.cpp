// wsprintf with the conversions the module uses: "%d" of a signed 16-bit value, "%u" of an
// unsigned one, "%s" and "%%". Like the system's, it writes at most 1024 bytes with the terminator.
#include <cstdarg>
#include <string>

#include "platform/kernel.h"

namespace win {

namespace {

constexpr size_t kMaxOutput = 1024;

void AppendNumber(std::string& out, long value) { out += std::to_string(value); }

}  // namespace

int16_t wsprintf(char* buffer, const char* format, ...) {
    if (!buffer) return 0;
    std::string out;
    va_list args;
    va_start(args, format);
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        switch (p[1]) {
            case 'd': AppendNumber(out, static_cast<int16_t>(va_arg(args, int))); ++p; break;
            case 'u': AppendNumber(out, static_cast<uint16_t>(va_arg(args, int))); ++p; break;
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s) out += s;
                ++p;
                break;
            }
            case '%': out += '%'; ++p; break;
            case 0: out += '%'; break;  // a lone '%' at the end stays as it is
            default: out += '%'; break;  // unknown conversions are copied, and take no argument
        }
    }
    va_end(args);
    if (out.size() > kMaxOutput - 1) out.resize(kMaxOutput - 1);
    out.copy(buffer, out.size());
    buffer[out.size()] = 0;
    return static_cast<int16_t>(out.size());
}

}  // namespace win
