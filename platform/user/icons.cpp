// LoadIcon and DrawIcon: icons from the module's icon table or the system's own set, loaded once
// per run; the pictures themselves are drawing objects.
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/state.h"
#include "platform/user.h"
#include "platform/user/port.h"
#include "platform/user/system_icons.h"

namespace win::user_internal {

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

}  // namespace

}  // namespace win::user_internal

namespace win {

HICON LoadIcon(HINSTANCE instance, ResourceId id) {
    const bool system = instance == 0;
    for (const auto& l : user_internal::LoadedIcons())
        if (l.system == system && l.id == id.id && gdi_internal::IsIcon(l.handle)) return l.handle;
    const char* const* rows = nullptr;
    if (system) {
        rows = user_internal::SystemIconRows(id.id);
    } else if (const port::IconTemplate* t = port::FindIcon(id.id)) {
        rows = t->rows;
    }
    if (!rows) return 0;
    const HICON h = gdi_internal::MakeIcon(rows);
    if (h) user_internal::LoadedIcons().push_back({system, id.id, h});
    return h;
}

BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon) { return gdi_internal::DrawIcon(hdc, x, y, icon); }

namespace port {

void SetIcons(const IconTemplate* icons, size_t count) {
    user_internal::Templates().assign(icons, icons + (icons ? count : 0));
    std::erase_if(user_internal::LoadedIcons(), [](const user_internal::Loaded& l) { return !l.system; });
}

const IconTemplate* FindIcon(uint16_t id) {
    for (const IconTemplate& t : user_internal::Templates())
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace port

}  // namespace win
