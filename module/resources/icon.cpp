// The module's icon (100): a monitor whose dark screen is crossed by a bright scanning band.
#include "module/resources/resources.h"

namespace resources {

namespace {

const char* const kMonitor[32] = {
    "................................",
    "................................",
    ".FFFFFFFFFFFFFFFFFFFFFFFFFFFFF7.",
    ".F87777777777777777777777777F87.",
    ".F87000000000000000000000000F87.",
    ".F87000004000000400000040000F87.",
    ".F87000040000004000000400000F87.",
    ".F87000400000040000004000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87666666666666666666666666F87.",
    ".F87EEEEEEEEEEEEEEEEEEEEEEEEF87.",
    ".F87FFFFFFFFFFFFFFFFFFFFFFFFF87.",
    ".F87FFFFFFFFFFFFFFFFFFFFFFFFF87.",
    ".F87EEEEEEEEEEEEEEEEEEEEEEEEF87.",
    ".F87666666666666666666666666F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87000000000000000000000000F87.",
    ".F87FFFFFFFFFFFFFFFFFFFFFFFFF87.",
    ".F88888888888888888888888AA8887.",
    ".F77777777777777777777777777777.",
    "............77777777............",
    "............77777777............",
    "............77777777............",
    ".......888888888888888888.......",
    ".......888888888888888888.......",
    ".......777777777777777777.......",
    "................................",
};

const win::port::IconTemplate kIcons[] = {
    {kIconId, kMonitor},
};

}  // namespace

void InstallIcons() { win::port::SetIcons(kIcons, sizeof kIcons / sizeof kIcons[0]); }

}  // namespace resources
