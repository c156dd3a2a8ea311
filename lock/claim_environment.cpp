// The claim keyed from the environment, in the folder the start-up names: apart from the claim
// itself, so that the locker, which only adopts a claim, links nothing of the platform's settings.
#include <cstdlib>
#include <iostream>

#include "lock/instance.h"
#include "platform/port.h"

namespace lock {

DisplayClaim ClaimFromEnvironment(bool wayland, const char* programName) {
    const std::string key = wayland ? WaylandDisplayKey(std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"),
                                                        std::getenv("XDG_RUNTIME_DIR"))
                                    : XDisplayKey(std::getenv("DISPLAY"));
    DisplayClaim claim = DisplayClaim::Take(win::port::InstanceClaimFolder(), key);
    if (!claim.note().empty()) std::cerr << programName << ": " << claim.note() << "\n";
    return claim;
}

}  // namespace lock
