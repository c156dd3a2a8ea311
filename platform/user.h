// Windows, messages, timers, hooks, the pointer, dialogs and their controls.
#pragma once

#include "platform/types.h"
#include "platform/virtual_keys.h"

namespace win {

// ---- Messages -------------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// Ends the message loop rather than telling a window something: GetMessage answers FALSE on taking
// it, so window procedures don't normally see it.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
// Answers to WM_MOUSEACTIVATE, hence LRESULT and not UINT like the message numbers around them.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
// The numbers don't give the order of arrival: WM_NCCREATE comes before WM_CREATE, and
// WM_NCDESTROY comes after WM_DESTROY, which makes it the place to free what a window's data
// points to.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
// Stands out of numeric order here. In the 16-bit system this one message serves the different
// kinds of control, with the kind in the high word of lParam and the control's handle in the low
// word.
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// Takes the place of the second WM_LBUTTONDOWN of a double click, and goes to windows whose class
// has CS_DBLCLKS; other classes get two plain presses.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Numbers from here up are private to a window class, so they mean something only together with
// the class of the window that gets them.
constexpr UINT WM_USER = 0x0400;

// Dialog, control and notification messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// The same number as DM_GETDEFID, STM_SETICON and EM_GETSEL, 0x0400. The receiver's class alone
// decides the meaning, so a message sent to the wrong kind of control is taken for another one.
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
constexpr UINT STM_SETICON = WM_USER + 0;
constexpr UINT STM_GETICON = WM_USER + 1;
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;

// Notification codes travel in WM_COMMAND. WPARAM is 16 bits wide and filled by the control's id,
// so the code goes in the high word of lParam, above the control's handle.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
// A bit of its own and not just the lack of DLGC_DEFPUSHBUTTON: it marks a push button that could
// become the default but isn't now, which other controls must not claim.
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// ---- System commands ------------------------------------------------------------------------
constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of wParam in WM_SYSCOMMAND for itself, so mask before
// comparing: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;

// ---- Styles ---------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit. It is positive in a DWORD, but a style read back as LONG, from GetWindowLong or
// CREATESTRUCT, is negative when it is set, so convert to DWORD before comparing or shifting.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Two bits, WS_BORDER | WS_DLGFRAME. A test for a caption must compare the masked value with
// WS_CAPTION; testing for nonzero also accepts a window with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// The low 16 bits of a style belong to the window's class, so these groups overlap: 0x80 is
// DS_MODALFRAME on a dialog, ES_AUTOHSCROLL on an edit control and SS_NOPREFIX on a static one.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;

// Zero, so it can't be tested with &; left alignment is the absence of ES_CENTER and ES_RIGHT.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// The button kinds are numbers, not flags. BS_AUTOCHECKBOX (3) has the bits of both
// BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2), so mask out the kind and compare it whole.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_GROUPBOX = 0x07;

// Also numbers to be compared whole, except SS_NOPREFIX, a flag added on top: 0x81 is SS_CENTER
// with SS_NOPREFIX.
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_NOPREFIX = 0x80;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

// ---- Other constants ------------------------------------------------------------------------
constexpr int16_t SM_CXSCREEN = 0;
constexpr int16_t SM_CYSCREEN = 1;
constexpr int16_t SM_CXBORDER = 5;
constexpr int16_t SM_CYBORDER = 6;
constexpr int16_t SM_CYCAPTION = 4;
constexpr int16_t SM_CXDLGFRAME = 7;
constexpr int16_t SM_CYDLGFRAME = 8;
constexpr int16_t SM_CXICON = 11;
constexpr int16_t SM_CYICON = 12;
constexpr int16_t SM_PENWINDOWS = 41;

// Negative indexes name the system's own fields; from 0 up they are byte offsets into the
// cbWndExtra bytes of the class. GWL_ fields are 32 bits, for GetWindowLong, and GWW_ fields 16,
// for GetWindowWord.
constexpr int16_t GWL_STYLE = -16;
constexpr int16_t GWL_EXSTYLE = -20;
constexpr int16_t GWW_HINSTANCE = -6;
constexpr int16_t GWW_HWNDPARENT = -8;
constexpr int16_t GWW_ID = -12;

constexpr int16_t SW_HIDE = 0;
constexpr int16_t SW_SHOWNORMAL = 1;
constexpr int16_t SW_SHOW = 5;
constexpr int16_t SW_SHOWNA = 8;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int16_t WH_MSGFILTER = -1;
constexpr int16_t MSGF_DIALOGBOX = 0;
constexpr int16_t MSGF_MENU = 2;

// MF_BYCOMMAND and MF_ENABLED are both 0, so neither can be found with &. An item is enabled when
// MF_GRAYED and MF_DISABLED are both clear.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
// Contains the bit of MB_ICONHAND (0x30 & 0x10 is 0x10), so the icon has to be compared as a whole
// field, not bit by bit.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;

constexpr int16_t IDOK = 1;
constexpr int16_t IDCANCEL = 2;

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;

// System icons and cursors, loaded with no instance.
constexpr uint16_t IDC_ARROW = 0x7F00;
constexpr uint16_t IDI_HAND = 0x7F01;
constexpr uint16_t IDI_QUESTION = 0x7F02;
constexpr uint16_t IDI_EXCLAMATION = 0x7F03;

// System colours for GetSysColor.
constexpr int16_t COLOR_SCROLLBAR = 0;
constexpr int16_t COLOR_BACKGROUND = 1;
constexpr int16_t COLOR_ACTIVECAPTION = 2;
constexpr int16_t COLOR_INACTIVECAPTION = 3;
constexpr int16_t COLOR_MENU = 4;
constexpr int16_t COLOR_WINDOW = 5;
constexpr int16_t COLOR_WINDOWFRAME = 6;
constexpr int16_t COLOR_MENUTEXT = 7;
constexpr int16_t COLOR_WINDOWTEXT = 8;
constexpr int16_t COLOR_CAPTIONTEXT = 9;
constexpr int16_t COLOR_ACTIVEBORDER = 10;
constexpr int16_t COLOR_INACTIVEBORDER = 11;
constexpr int16_t COLOR_APPWORKSPACE = 12;
constexpr int16_t COLOR_HIGHLIGHT = 13;
constexpr int16_t COLOR_HIGHLIGHTTEXT = 14;
constexpr int16_t COLOR_BTNFACE = 15;
constexpr int16_t COLOR_BTNSHADOW = 16;
constexpr int16_t COLOR_GRAYTEXT = 17;
constexpr int16_t COLOR_BTNTEXT = 18;
constexpr int16_t COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int16_t COLOR_BTNHIGHLIGHT = 20;

// Virtual keys: platform/virtual_keys.h.

// ---- Classes and windows --------------------------------------------------------------------
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int16_t cbClsExtra = 0;
    int16_t cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    // The + 1 keeps 0 free to mean no brush, since COLOR_SCROLLBAR is itself 0. COLOR_WINDOW (5)
    // is thus given as 6.
    HBRUSH hbrBackground = 0;  // a brush handle, or a system colour + 1
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

// What a window procedure finds through lParam in WM_NCCREATE and WM_CREATE: the arguments of
// CreateWindowEx, in reverse order.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0;
    HWND hwndParent = 0;
    // Height before width and y before x, which matters when the struct is filled by position:
    // 100, 200, 10, 20 is a window 200 wide and 100 high at x 20, y 10.
    int16_t cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// menuOrId is a menu for a top-level window but the control's id for a WS_CHILD one; both fit the
// same 16 bits. param comes back to the window procedure as lpCreateParams.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int16_t x,
                    int16_t y, int16_t width, int16_t height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param);
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int16_t cmdShow);
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Takes a width and a height, while RECT holds edges: for left 10 and right 50 pass 40, not 50.
void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* pt);
void ScreenToClient(HWND hwnd, POINT* pt);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND WindowFromPoint(POINT pt);
LONG GetWindowLong(HWND hwnd, int16_t index);
// LONG stays 32 bits even where LPARAM is 64, so a host pointer can't be kept here without losing
// its upper half.
LONG SetWindowLong(HWND hwnd, int16_t index, LONG value);
WORD GetWindowWord(HWND hwnd, int16_t index);
void SetWindowText(HWND hwnd, const char* text);
int16_t GetWindowText(HWND hwnd, char* buffer, int16_t size);
int16_t GetWindowTextLength(HWND hwnd);
int16_t GetClassName(HWND hwnd, char* buffer, int16_t size);
int16_t GetSystemMetrics(int16_t index);
// Where a dialog that stands alone (the password prompt) is centred, in screen coordinates: one
// monitor of a screen made of several, as the back end tells it; the whole screen when it names
// none, or names one that is not on the screen.
void GetDialogArea(RECT* area);
DWORD GetSysColor(int16_t index);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ---- Messages and the loop ------------------------------------------------------------------
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
// Doesn't wait, and its result says whether a message was found. Unlike with GetMessage, WM_QUIT
// doesn't make it FALSE, so a loop built on it must look for WM_QUIT itself.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
// Returns before the message is handled, so whatever lParam points to must outlive the call.
// SendMessage returns after handling, and a local's address will do there.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int16_t exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The number is known only at run time, so it can't be a case label; compare it with if.
UINT RegisterWindowMessage(const char* name);
// x is in the low word and y in the high one. Both are signed: -5 arrives as 0xFFFB, so convert
// each word to int16_t or it reads as 65531.
DWORD GetMessagePos();
LONG GetMessageTime();
// Wraps to 0 after about 49.7 days. Subtract as DWORD and the span stays right across the wrap:
// 0x00000010 - 0xFFFFFFF0 is 0x20, 32 ms.
DWORD GetTickCount();
// The top bit means the key is down, which makes the result negative: test for < 0, since the
// lowest bit is the toggle state and can be set with the key up.
int16_t GetKeyState(int16_t virtKey);

// ---- Timers ---------------------------------------------------------------------------------
// A timer never fires more often than every USER_TIMER_MINIMUM ms, whatever it asks for.
constexpr UINT USER_TIMER_MINIMUM = 10;
// elapse is 16 bits, so the longest period is 65535 ms; a longer wait has to count ticks. With a
// null proc the ticks come as WM_TIMER messages.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- Hooks ----------------------------------------------------------------------------------
HOOKPROC SetWindowsHook(int16_t idHook, HOOKPROC proc);
BOOL UnhookWindowsHook(int16_t idHook, HOOKPROC proc);
LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HOOKPROC* nextHook);
BOOL CallMsgFilter(MSG* msg, int16_t code);

// ---- Pointer, focus, activation, capture ----------------------------------------------------
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursor(HINSTANCE instance, uint16_t id);
// Moves a counter up or down and returns it; the pointer shows while it is 0 or more. Calls must
// therefore be paired: two hides need two shows.
int16_t ShowCursor(BOOL show);
void GetCursorPos(POINT* pt);
void SetCursorPos(int16_t x, int16_t y);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

// ---- Painting -------------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = 0;
    RECT rcPaint;
    BOOL fRestore = 0;
    BOOL fIncUpdate = 0;
    BYTE rgbReserved[16] = {};
};
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int16_t ReleaseDC(HWND hwnd, HDC hdc);
// Marks the window's invalid area as painted. A WM_PAINT handler that skips it, and doesn't pass
// the message to DefWindowProc, is sent WM_PAINT again and again.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);

// ---- Rectangle helpers ----------------------------------------------------------------------
void SetRect(RECT* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetRectEmpty(RECT* r);
void CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
// The right and bottom edges are outside: with 0, 0, 10, 10 the point 9, 9 is in and 10, 9 is not.
BOOL PtInRect(const RECT* r, POINT pt);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
void UnionRect(RECT* dst, const RECT* a, const RECT* b);
void OffsetRect(RECT* r, int16_t dx, int16_t dy);
// Moves both opposite edges, so the width changes by twice dx: 10 to 20 with dx 3 becomes 7 to 23,
// 16 wide instead of 10. Negative values shrink.
void InflateRect(RECT* r, int16_t dx, int16_t dy);

// ---- Icons ----------------------------------------------------------------------------------
HICON LoadIcon(HINSTANCE instance, ResourceId id);
// Lets the IDI_ constants be passed as they are: a plain number doesn't convert to ResourceId by
// itself, so LoadIcon(0, IDI_HAND) needs this overload.
inline HICON LoadIcon(HINSTANCE instance, uint16_t id) { return LoadIcon(instance, ResourceId{id}); }
BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon);

// ---- Menus (only the system menu of a window exists here) -----------------------------------
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT idItem, UINT enable);
// Check for 0xFFFF before testing bits: it has them all set, so a missing item would look grayed
// and disabled.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);  // MF_* bits of the item, or 0xFFFF when it has none

// ---- Dialogs --------------------------------------------------------------------------------
int16_t DialogBox(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc);
// param reaches the dialog procedure as lParam of WM_INITDIALOG; the result is the value given to
// EndDialog.
int16_t DialogBoxParam(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, ResourceId templateId, HWND owner, DLGPROC proc);
void EndDialog(HWND dialog, int16_t result);
// When it answers TRUE the message has been dealt with, and the loop must not translate or
// dispatch it as well.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int16_t id);
int16_t GetDlgCtrlID(HWND hwnd);
int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size);
void SetDlgItemText(HWND dialog, int16_t id, const char* text);
// A result of 0 may be a typed 0 or a failure; translated tells them apart. The value is unsigned
// even when isSigned is set: -5 comes back as 65531 and needs converting to int16_t.
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned);
void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned);
void CheckDlgButton(HWND dialog, int16_t id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int16_t id);
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
void MapDialogRect(HWND dialog, RECT* rect);
int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- Help viewer ----------------------------------------------------------------------------
BOOL WinHelp(HWND hwnd, const char* helpFile, UINT command, DWORD data);

// ---- Procedure instances --------------------------------------------------------------------
// Callbacks are plain function pointers here, so an instance is the procedure itself; the
// platform can be told to refuse them, for the callers' failure paths.
namespace detail {
bool ProcInstanceAvailable();
}
// A template so that the procedure keeps its exact type and the caller needs no cast. The instance
// is ignored.
template <class F>
F MakeProcInstance(F proc, HINSTANCE) {
    // Asked anew at each call, so one call can succeed and a later one give null; callers must
    // check the result before handing it on as a callback.
    return detail::ProcInstanceAvailable() ? proc : nullptr;
}
// Nothing was allocated, so there is nothing to release, and the procedure remains callable
// afterwards; null is accepted too.
template <class F>
void FreeProcInstance(F) {}

}  // namespace win
