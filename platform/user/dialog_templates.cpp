// The module's dialog templates, as the resource tables hand them over.
#include "platform/state.h"
#include "platform/user/port.h"

namespace win::port {

namespace {
struct Templates {
    const DialogTemplate* first = nullptr;
    size_t count = 0;
};
Templates& T() { return platform_state::Setting<Templates>(); }
}  // namespace

void SetDialogTemplates(const DialogTemplate* templates, size_t count) {
    T().first = templates;
    T().count = templates ? count : 0;
}

const DialogTemplate* FindDialogTemplate(uint16_t id) {
    const Templates& t = T();
    for (size_t i = 0; i < t.count; ++i)
        if (t.first[i].id == id) return &t.first[i];
    return nullptr;
}

}  // namespace win::port
