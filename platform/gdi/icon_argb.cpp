#include "platform/gdi/icon_argb.h"

namespace win::backend {

namespace {

// The 16 standard colours by their index digit, 0xRRGGBB.
constexpr uint32_t kStandardColours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

int ColourIndex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<uint32_t> IconArgb(const char* const* rows) {
    std::vector<uint32_t> out(static_cast<size_t>(kIconSide) * kIconSide, 0);
    for (int y = 0; y < kIconSide && rows; ++y) {
        const char* row = rows[y];
        // A short or missing row leaves the rest transparent, as the icon is drawn.
        for (int x = 0; row && x < kIconSide && row[x]; ++x)
            if (int i = ColourIndex(row[x]); i >= 0) out[static_cast<size_t>(y) * kIconSide + x] = 0xFF000000u | kStandardColours[i];
    }
    return out;
}

}  // namespace win::backend
