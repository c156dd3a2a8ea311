// The help viewer and procedure instances, as far as they exist here.
#include "platform/user/wm.h"

namespace win {

// There is no help file and no viewer: every request is refused.
BOOL WinHelp(HWND, const char*, UINT, DWORD) { return FALSE; }

namespace detail {

bool ProcInstanceAvailable() { return wm::ProcInstancesAvailable(); }

}  // namespace detail

}  // namespace win
