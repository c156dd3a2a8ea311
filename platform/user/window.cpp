// Temporary bodies so the tree links while the window manager is written.
#include <functional>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/port.h"
#include "platform/user.h"
#include "platform/user/internal.h"

namespace win {

ATOM RegisterClass(const WNDCLASS*) { return 0; }
BOOL UnregisterClass(const char*, HINSTANCE) { return FALSE; }
HWND CreateWindowEx(DWORD, const char*, const char*, DWORD, int16_t, int16_t, int16_t, int16_t, HWND, HMENU,
                    HINSTANCE, void*) { return 0; }
HWND CreateWindow(const char*, const char*, DWORD, int16_t, int16_t, int16_t, int16_t, HWND, HMENU, HINSTANCE,
                  void*) { return 0; }
BOOL DestroyWindow(HWND) { return FALSE; }
BOOL IsWindow(HWND) { return FALSE; }
BOOL IsWindowVisible(HWND) { return FALSE; }
BOOL IsWindowEnabled(HWND) { return FALSE; }
BOOL ShowWindow(HWND, int16_t) { return FALSE; }
BOOL EnableWindow(HWND, BOOL) { return FALSE; }
void MoveWindow(HWND, int16_t, int16_t, int16_t, int16_t, BOOL) {}
void GetWindowRect(HWND, RECT* r) { *r = RECT{}; }
void GetClientRect(HWND, RECT* r) { *r = RECT{}; }
void ClientToScreen(HWND, POINT*) {}
void ScreenToClient(HWND, POINT*) {}
HWND GetParent(HWND) { return 0; }
HWND GetWindow(HWND, UINT) { return 0; }
HWND GetDesktopWindow() { return 0; }
HWND WindowFromPoint(POINT) { return 0; }
LONG GetWindowLong(HWND, int16_t) { return 0; }
LONG SetWindowLong(HWND, int16_t, LONG) { return 0; }
WORD GetWindowWord(HWND, int16_t) { return 0; }
void SetWindowText(HWND, const char*) {}
int16_t GetWindowText(HWND, char* b, int16_t s) { if (s > 0) b[0] = 0; return 0; }
int16_t GetWindowTextLength(HWND) { return 0; }
int16_t GetClassName(HWND, char* b, int16_t s) { if (s > 0) b[0] = 0; return 0; }
int16_t GetSystemMetrics(int16_t) { return 0; }
DWORD GetSysColor(int16_t) { return 0; }
BOOL GetMessage(MSG*, HWND, UINT, UINT) { return 0; }
BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return 0; }
BOOL TranslateMessage(const MSG*) { return 0; }
LONG DispatchMessage(const MSG*) { return 0; }
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
void PostQuitMessage(int16_t) {}
LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) { return p ? p(h, m, w, l) : 0; }
UINT RegisterWindowMessage(const char*) { return 0; }
DWORD GetMessagePos() { return 0; }
LONG GetMessageTime() { return 0; }
DWORD GetTickCount() { return 0; }
int16_t GetKeyState(int16_t) { return 0; }
UINT SetTimer(HWND, UINT, UINT, TIMERPROC) { return 0; }
BOOL KillTimer(HWND, UINT) { return 0; }
HOOKPROC SetWindowsHook(int16_t, HOOKPROC) { return nullptr; }
BOOL UnhookWindowsHook(int16_t, HOOKPROC) { return 0; }
LRESULT DefHookProc(int16_t, WPARAM, LPARAM, HOOKPROC*) { return 0; }
BOOL CallMsgFilter(MSG*, int16_t) { return 0; }
HCURSOR SetCursor(HCURSOR) { return 0; }
HCURSOR LoadCursor(HINSTANCE, uint16_t) { return 0; }
int16_t ShowCursor(BOOL) { return 0; }
void GetCursorPos(POINT* p) { *p = POINT{}; }
void SetCursorPos(int16_t, int16_t) {}
HWND SetFocus(HWND) { return 0; }
HWND GetFocus() { return 0; }
HWND SetActiveWindow(HWND) { return 0; }
HWND GetActiveWindow() { return 0; }
HWND SetCapture(HWND) { return 0; }
void ReleaseCapture() {}
HWND GetCapture() { return 0; }
HDC GetDC(HWND) { return 0; }
HDC GetWindowDC(HWND) { return 0; }
int16_t ReleaseDC(HWND, HDC) { return 0; }
HDC BeginPaint(HWND, PAINTSTRUCT*) { return 0; }
void EndPaint(HWND, const PAINTSTRUCT*) {}
void InvalidateRect(HWND, const RECT*, BOOL) {}
void ValidateRect(HWND, const RECT*) {}
void UpdateWindow(HWND) {}
void SetRect(RECT*, int16_t, int16_t, int16_t, int16_t) {}
void SetRectEmpty(RECT*) {}
void CopyRect(RECT*, const RECT*) {}
BOOL IsRectEmpty(const RECT*) { return TRUE; }
BOOL PtInRect(const RECT*, POINT) { return FALSE; }
BOOL IntersectRect(RECT*, const RECT*, const RECT*) { return FALSE; }
void UnionRect(RECT*, const RECT*, const RECT*) {}
void OffsetRect(RECT*, int16_t, int16_t) {}
void InflateRect(RECT*, int16_t, int16_t) {}
BOOL WinHelp(HWND, const char*, UINT, DWORD) { return 0; }
namespace detail {
bool ProcInstanceAvailable() { return true; }
}

namespace user_internal {
void* GetWindowPtr(HWND) { return nullptr; }
void SetWindowPtr(HWND, void*) {}
std::vector<HWND> ChildrenTopFirst(HWND) { return {}; }
HWND GetOwner(HWND) { return 0; }
std::vector<RECT> VisibleClientRegion(HWND) { return {}; }
}  // namespace user_internal

}  // namespace win
