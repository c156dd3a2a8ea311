// Icon pictures: 32 x 32 in the 16 standard colours with transparent pixels, as drawing objects,
// and their drawing. Which icons exist (the module's table, the system's set) is the windows
// layer's.
#include <vector>

#include "platform/gdi/icon_argb.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/paint.h"

namespace win::gdi {

constexpr int kIconSize = 32;

struct IconImage {
    uint32_t pixels[kIconSize * kIconSize] = {};
    bool opaque[kIconSize * kIconSize] = {};
};

}  // namespace win::gdi

namespace win::gdi_internal {

// Decodes a picture (the same decoding as the window icon the desktop gets); a short or missing
// row leaves the rest transparent.
HICON MakeIcon(const char* const* rows) {
    static_assert(gdi::kIconSize == backend::kIconSide);
    auto image = std::make_shared<gdi::IconImage>();
    const std::vector<uint32_t> argb = backend::IconArgb(rows);
    for (size_t i = 0; i < argb.size(); ++i) {
        image->pixels[i] = argb[i] & 0x00FFFFFF;
        image->opaque[i] = (argb[i] >> 24) != 0;
    }
    HGDIOBJ h = 0;
    gdi::Object* o = gdi::NewObject(gdi::Kind::Icon, h);
    if (!o) return 0;
    o->stock = true;
    o->icon = std::move(image);
    return h;
}

bool IsIcon(HICON icon) { return gdi::FindObject(icon, gdi::Kind::Icon) != nullptr; }

BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon) {
    gdi::Target t;
    const gdi::Object* o = gdi::FindObject(icon, gdi::Kind::Icon);
    if (!o || !o->icon || !gdi::Resolve(hdc, t)) return FALSE;
    const int dx = gdi::DeviceX(*t.dc, x), dy = gdi::DeviceY(*t.dc, y);
    const gdi::IconImage& image = *o->icon;
    const gdi::Rect area{dx, dy, dx + gdi::kIconSize, dy + gdi::kIconSize};
    t.clip->ForEachSpan(area, false, false, [&](int py, int x1, int x2) {
        uint32_t* row = t.surface->row(py);
        const int base = (py - dy) * gdi::kIconSize - dx;
        for (int px = x1; px < x2; ++px)
            if (image.opaque[base + px]) row[px] = image.pixels[base + px];
    });
    gdi::Touched(t, area);
    return TRUE;
}

}  // namespace win::gdi_internal
