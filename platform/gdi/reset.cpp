// Tearing the drawing layer down when the port stops.
#include "platform/gdi/dc.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/system_icons.h"

namespace win::gdi_internal {

void ResetAll() {
    gdi::ResetDcs();
    gdi::ResetIcons();
    gdi::ResetObjects();
    std::vector<RECT> drop;
    TakeDamage(drop);
    AttachScreen(nullptr);
}

}  // namespace win::gdi_internal
