// The contract between the window manager (windows, messages, focus, painting) and the dialog
// manager with its controls and window frames. Not for the application.
#pragma once

#include <vector>

#include "platform/types.h"

namespace win::user_internal {

// ---- Provided by the window manager ---------------------------------------------------------

// Per-window storage for the platform's own classes (controls, dialogs). The owner of the data
// frees it on WM_NCDESTROY and sets it back to nullptr.
void* GetWindowPtr(HWND hwnd);
void SetWindowPtr(HWND hwnd, void* data);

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
