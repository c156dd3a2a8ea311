// Icons: 32 x 32 pictures in the 16 standard colours with transparent pixels, from the module's
// icon table or the system's own set, drawn with DrawIcon.
#include <vector>

#include "platform/gdi/icon_argb.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/system_icons.h"
#include "platform/port.h"
#include "platform/state.h"
#include "platform/user.h"

namespace win::gdi {

constexpr int kIconSize = 32;

struct IconImage {
    uint32_t pixels[kIconSize * kIconSize] = {};
    bool opaque[kIconSize * kIconSize] = {};
};

namespace {

struct IconTemplates {
    std::vector<port::IconTemplate> all;
};
std::vector<port::IconTemplate>& Templates() { return platform_state::Setting<IconTemplates>().all; }

struct Loaded {
    bool system;
    uint16_t id;
    HICON handle;
};
struct IconTable {
    std::vector<Loaded> icons;  // a run's: their objects go with its object table
};

std::vector<Loaded>& LoadedIcons() { return platform_state::Get<IconTable>().icons; }

// Decodes a picture (the same decoding as the window icon the desktop gets); a short or missing
// row leaves the rest transparent.
HICON MakeIcon(const char* const* rows) {
    static_assert(kIconSize == backend::kIconSide);
    auto image = std::make_shared<IconImage>();
    const std::vector<uint32_t> argb = backend::IconArgb(port::IconTemplate{0, rows});
    for (size_t i = 0; i < argb.size(); ++i) {
        image->pixels[i] = argb[i] & 0x00FFFFFF;
        image->opaque[i] = (argb[i] >> 24) != 0;
    }
    HGDIOBJ h = 0;
    Object* o = NewObject(Kind::Icon, h);
    if (!o) return 0;
    o->stock = true;
    o->icon = std::move(image);
    return h;
}

}  // namespace


}  // namespace win::gdi

namespace win {

HICON LoadIcon(HINSTANCE instance, ResourceId id) {
    const bool system = instance == 0;
    for (const auto& l : gdi::LoadedIcons())
        if (l.system == system && l.id == id.id && gdi::FindObject(l.handle, gdi::Kind::Icon)) return l.handle;
    const char* const* rows = nullptr;
    if (system) {
        rows = gdi::SystemIconRows(id.id);
    } else if (const port::IconTemplate* t = port::FindIcon(id.id)) {
        rows = t->rows;
    }
    if (!rows) return 0;
    const HICON h = gdi::MakeIcon(rows);
    if (h) gdi::LoadedIcons().push_back({system, id.id, h});
    return h;
}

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

namespace port {

void SetIcons(const IconTemplate* icons, size_t count) {
    gdi::Templates().assign(icons, icons + (icons ? count : 0));
    std::erase_if(gdi::LoadedIcons(), [](const gdi::Loaded& l) { return !l.system; });
}

const IconTemplate* FindIcon(uint16_t id) {
    for (const IconTemplate& t : gdi::Templates())
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace port

}  // namespace win
