/*
 * Turns the module definition into text, one key and value per line parted by a blank, converting
 * the Windows-1252 strings to UTF-8 on the way; the caller gets the string back and does the
 * printing.
 */
#include "app/module_info.h"

#include "platform/keys/keymap.h"
#include "module/module.h"

namespace app {

std::string ModuleInfoText() {
    using win::backend::Utf8FromWindows1252;
    const resources::ModuleDefinition& m = resources::Module();
    std::string out;
    auto line = [&out](const char* key, const std::string& value) {
        out.append(key).append(" ").append(value).append("\n");
    };
    line("name", Utf8FromWindows1252(m.name));
    line("description", Utf8FromWindows1252(m.description));
    line("label", Utf8FromWindows1252(std::string(resources::ModuleLabel())));
    line("exetype", m.exeType);
    line("code", m.code);
    line("data", m.data);
    line("heapsize", std::to_string(m.heapSize));
    line("stacksize", std::to_string(m.stackSize));
    line("icon", std::to_string(m.icon));
    // Exports keep their table order; the '@' marks them off from the keyed lines.
    for (size_t i = 0; i < m.exportCount; ++i)
        out.append("@").append(std::to_string(m.exports[i].ordinal)).append(" ").append(m.exports[i].name).append("\n");
    return out;
}

}  // namespace app
