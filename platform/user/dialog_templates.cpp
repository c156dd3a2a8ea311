// The module's dialog templates, as the resource tables hand them over.
#include "platform/user/port.h"

namespace win::port {

namespace {
const DialogTemplate* g_templates = nullptr;
size_t g_templateCount = 0;
}  // namespace

void SetDialogTemplates(const DialogTemplate* templates, size_t count) {
    g_templates = templates;
    g_templateCount = templates ? count : 0;
}

const DialogTemplate* FindDialogTemplate(uint16_t id) {
    for (size_t i = 0; i < g_templateCount; ++i)
        if (g_templates[i].id == id) return &g_templates[i];
    return nullptr;
}

}  // namespace win::port
