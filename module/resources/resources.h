// The module's resources as data: string table, dialog templates, icon, module definition.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/kernel.h"
#include "platform/port.h"

namespace resources {

constexpr uint16_t kIconId = 100;

// Hands every resource table to the platform (start-up code and tests call it once).
void Install();

// Each table, installed by Install().
void InstallStrings();
void InstallDialogs();
void InstallIcons();

// The module definition: what the platform and its control panel see of the module. The
// packaging files (desktop entry, registration file, man page) are generated from it.
struct ModuleExport {
    uint16_t ordinal;
    const char* name;
    win::FARPROC procedure;
};
struct ModuleDefinition {
    const char* name;         // module name
    const char* description;  // "SCRNSAVE :" and the label the control panel shows
    const char* exeType;      // target system and version
    const char* code;         // code segment attributes
    const char* data;         // automatic data segment attributes
    uint16_t heapSize;        // local heap, bytes
    uint16_t stackSize;       // bytes
    uint16_t icon;            // class icon resource
    const ModuleExport* exports;
    size_t exportCount;
};
const ModuleDefinition& Module();
// The part of the description after "SCRNSAVE :", the name users see; the whole description when
// it lacks that prefix.
std::string_view ModuleLabel();

}  // namespace resources
