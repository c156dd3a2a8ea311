// Tearing the drawing layer down when the port stops, or after a test that drew without a port.
#include "platform/gdi/internal.h"
#include "platform/state.h"

namespace win::gdi_internal {

void ResetAll() {
    // The objects, contexts, loaded icons, the attached screen and its damage are records of the
    // run (platform/state.h).
    platform_state::Renew();
}

}  // namespace win::gdi_internal
