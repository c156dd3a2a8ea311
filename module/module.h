// The module as the rest of the program sees it: its entry, its resources and definition, its
// settings as a value, the password rule, and the reset of its state. Nothing outside the module
// includes more of it.
#pragma once

#include "module/common/module_state.h"
#include "module/common/settings.h"
#include "module/host/entry.h"
#include "module/password/matching.h"
#include "module/password/store.h"
#include "module/resources/resources.h"
