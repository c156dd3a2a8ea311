// Placeholder bodies while the controls and frames are written.
#include "platform/user.h"
#include "platform/user/internal.h"

namespace win {

int16_t MessageBox(HWND, const char*, const char*, UINT) { return IDOK; }
HMENU GetSystemMenu(HWND, BOOL) { return 0; }
BOOL EnableMenuItem(HMENU, UINT, UINT) { return -1; }
UINT GetMenuState(HMENU, UINT, UINT) { return 0xFFFF; }

namespace user_internal {
void RegisterControlClasses() {}
RECT NonClientInsets(DWORD, DWORD) { return RECT{}; }
void PaintNonClient(HWND, bool) {}
int16_t NonClientHitTest(HWND, POINT) { return HTCLIENT; }
}  // namespace user_internal

}  // namespace win
