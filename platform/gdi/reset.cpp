// Tearing the drawing layer down when the port stops, or after a test that drew without a port.
#include "platform/gdi/internal.h"
#include "platform/state.h"

namespace win::gdi_internal {

void ResetAll() {
    // The objects, contexts and loaded icons are records of the run (platform/state.h).
    platform_state::Renew();
    std::vector<RECT> drop;
    TakeDamage(drop);
    AttachScreen(nullptr);
}

}  // namespace win::gdi_internal
