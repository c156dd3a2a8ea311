// The one header the application includes: the services of the 16-bit windowing system.
#pragma once

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/types.h"
#include "platform/user.h"
