// The module's outside face as text: what --module-info prints and what the packaging files are
// generated from.
#pragma once

#include <string>

namespace app {

// One "key value" line per item of the module definition (name, description, label, exetype,
// code, data, heapsize, stacksize, icon), then one "@ORDINAL NAME" line per export. UTF-8.
std::string ModuleInfoText();

}  // namespace app
