// The pointer: its position, warping it, and whether it shows (a cursor set and a display count
// of at least 0).
#include "platform/run.h"
#include "platform/state.h"
#include "platform/user/wm.h"

namespace win {

namespace {

struct CursorState {
    HCURSOR cursor = wm::kArrowCursor;
    int16_t showCount = 0;
    bool shown = true;  // what the back end was told last
};

CursorState& C() { return platform_state::Get<CursorState>(); }

void UpdatePointer() {
    CursorState& c = C();
    const bool want = c.cursor != 0 && c.showCount >= 0;
    if (want == c.shown || !run::Started()) return;
    c.shown = want;
    run::Backend().ShowPointer(want);
}

}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = C().cursor;
    C().cursor = cursor;
    UpdatePointer();
    return previous;
}

HCURSOR LoadCursor(HINSTANCE instance, uint16_t id) {
    // The module has no cursors of its own; the system has its arrow.
    return (instance == 0 && id == IDC_ARROW) ? wm::kArrowCursor : 0;
}

int16_t ShowCursor(BOOL show) {
    C().showCount = static_cast<int16_t>(C().showCount + (show ? 1 : -1));
    UpdatePointer();
    return C().showCount;
}

void GetCursorPos(POINT* pt) {
    if (pt) *pt = wm::PointerPos();
}

void SetCursorPos(int16_t x, int16_t y) {
    wm::SetPointerPos(POINT{x, y});
    if (run::Started()) run::Backend().WarpPointer(wm::PointerPos());
}

}  // namespace win
