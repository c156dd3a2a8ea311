// The module's resources as data: string table, dialog templates, icon, module definition.
#pragma once

#include "platform/port.h"

namespace resources {

constexpr uint16_t kIconId = 100;

// Hands every resource table to the platform (start-up code and tests call it once).
void Install();

// Each table, installed by Install().
void InstallStrings();
void InstallDialogs();
void InstallIcons();

}  // namespace resources
