// The contract between the window manager (windows, messages, focus, painting) and the dialog
// manager with its controls and window frames. Not for the application.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/user.h"

namespace win::user_internal {

// ---- Provided by the window manager ---------------------------------------------------------

// Per-window storage for the platform's own classes (controls, dialogs): the window owns its
// record and frees it when it is destroyed, if its class has not dropped it before.
struct WindowRecord {
    virtual ~WindowRecord() = default;
};
WindowRecord* GetWindowRecord(HWND hwnd);
// Replaces the window's record (nullptr drops it); false, with `record` freed, when there is no
// such window.
bool SetWindowRecord(HWND hwnd, std::unique_ptr<WindowRecord> record);

// A control's record: made on the control's first message, dropped on WM_NCDESTROY, when this
// gives nullptr (as it does for a handle that names no window).
template <class T>
T* ControlRecord(HWND hwnd, UINT message) {
    if (message == WM_NCDESTROY) {
        SetWindowRecord(hwnd, nullptr);
        return nullptr;
    }
    if (auto* r = static_cast<T*>(GetWindowRecord(hwnd))) return r;
    auto made = std::make_unique<T>();
    T* r = made.get();
    return SetWindowRecord(hwnd, std::move(made)) ? r : nullptr;
}

// Top-level and child windows in z-order, topmost first (children of `parent`, or the top-level
// windows when parent is 0).
std::vector<HWND> ChildrenTopFirst(HWND parent);
HWND GetOwner(HWND hwnd);

// Screen rectangles in which `hwnd`'s client area is visible (not covered by windows above it).
std::vector<RECT> VisibleClientRegion(HWND hwnd);

// Input for a window whose top-level window is disabled (a modal dialog's owner) is dropped by
// the window manager; the dialog manager's modal loop re-posts WM_QUIT when it ends on one.

// ---- Provided by the dialog manager and the window frames ------------------------------------

// Registers the classes "BUTTON", "EDIT", "STATIC" and the dialog class; called by port::Start.
void RegisterControlClasses();

// The frame and caption that a style gives a window: how far the client area lies inside the
// window rectangle on each side.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Paints the caption and frame of `hwnd` (WM_NCPAINT's default handling), active or not.
void PaintNonClient(HWND hwnd, bool active);
// Where in the frame a screen point falls: HTCLIENT, HTCAPTION, HTSYSMENU, HTBORDER or HTNOWHERE.
int16_t NonClientHitTest(HWND hwnd, POINT screenPt);

constexpr int16_t HTNOWHERE = 0;
constexpr int16_t HTCLIENT = 1;
constexpr int16_t HTCAPTION = 2;
constexpr int16_t HTSYSMENU = 3;
constexpr int16_t HTBORDER = 18;

}  // namespace win::user_internal
