// System metrics, from the screen and from the frames that styles give windows, the system colours
// (drawing's table), and where a lone dialog is centred.
#include "platform/backend/backend.h"
#include "platform/gdi/system_colours.h"
#include "platform/run.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

namespace {

RECT Insets(DWORD style) { return user_internal::NonClientInsets(WS_POPUP | style, 0); }

}  // namespace

int16_t GetSystemMetrics(int16_t index) {
    const RECT screen = wm::ScreenRect();
    switch (index) {
        case SM_CXSCREEN: return screen.right;
        case SM_CYSCREEN: return screen.bottom;
        case SM_CXBORDER: return Insets(WS_BORDER).left;
        case SM_CYBORDER: return Insets(WS_BORDER).top;
        case SM_CXDLGFRAME: return Insets(WS_DLGFRAME).left;
        case SM_CYDLGFRAME: return Insets(WS_DLGFRAME).top;
        case SM_CYCAPTION: {
            // The caption bar, its dividing line included, without the frame above it.
            const RECT c = Insets(WS_CAPTION);
            return static_cast<int16_t>(c.top - c.bottom);
        }
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_PENWINDOWS: return 0;
        default: return 0;
    }
}

void GetDialogArea(RECT* area) {
    if (!area) return;
    const RECT screen = wm::ScreenRect();
    const RECT asked = run::Started() ? run::Backend().DialogArea() : RECT{};
    // Never off the screen: a stale or wrong monitor must not hide the prompt.
    RECT on{};
    if (!IntersectRect(&on, &asked, &screen)) on = screen;
    *area = on;
}

DWORD GetSysColor(int16_t index) { return gdi::SystemColour(index); }

}  // namespace win
