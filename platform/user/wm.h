// The window manager's own records and the calls its files make to one another. Private to the
// files of the window manager; the dialog manager uses platform/user/internal.h instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/types.h"
#include "platform/user.h"
#include "platform/user/internal.h"
#include "platform/user/rects.h"
#include "platform/user/wipe.h"

namespace win::wm {

struct WindowClass {
    std::string name;
    std::string key;  // the name upper-cased, for look-ups without regard to case
    ATOM atom = 0;
    WNDCLASS wc;  // lpszClassName and lpszMenuName are not kept
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;          // window rectangle: screen coordinates, or the parent's client coordinates
    HWND parent = 0;    // child windows only
    HWND owner = 0;     // top-level windows only
    HINSTANCE instance = 0;
    WORD id = 0;        // child identifier (or menu handle of a top-level window)
    std::string text;
    std::unique_ptr<user_internal::WindowRecord> record;  // the platform class's own data
    std::vector<uint8_t> extra;
    std::vector<HWND> children;  // topmost first

    RectSet update;          // client coordinates
    bool erasePending = false;
    bool paintTaken = false;  // WM_PAINT retrieved; not again until something new is invalidated
    bool ncPaintPending = false;
    bool frameActive = false;
    bool destroying = false;
    bool shownToBackend = false;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { user_wipe::Wipe(text); }  // the text may have been a password

    // What GetDC clips to, kept until the screen's arrangement changes (see ScreenGeneration).
    RectSet clientClip;
    uint64_t clientClipGeneration = 0;
};

// Counts changes to the arrangement of windows on screen (shown, hidden, moved, restacked,
// restyled), so that a window's visible region is recomputed only after one. Starts at 1.
uint64_t ScreenGeneration();
void ScreenArrangementChanged();

// ---- The window tree (window.cpp) -----------------------------------------------------------
Window* Find(HWND hwnd);
bool IsChildWindow(const Window* w);  // WS_CHILD with a parent
HWND TopLevelOf(HWND hwnd);
bool IsAncestor(HWND ancestor, HWND hwnd);  // true also when they are the same window
std::vector<HWND>& TopLevels();              // topmost first
std::vector<HWND> AllWindowsPreorder();      // parents before children, lower siblings first
HWND DesktopHandle();
void InitWindows();
void DestroyAllWindows();

// ---- Geometry (geometry.cpp) ----------------------------------------------------------------
RECT ScreenRect();
RECT WindowRectOnScreen(const Window* w);
RECT ClientRectOnScreen(const Window* w);
POINT ClientOrigin(const Window* w);

// ---- Visibility, z-order, exposure (visibility.cpp, zorder.cpp, expose.cpp) -----------------
bool TreeVisible(const Window* w);
// The part of the window rectangle that shows on screen (children not taken out).
RectSet VisibleArea(const Window* w);
RectSet VisibleClientArea(const Window* w);
RectSet VisibleWindowArea(const Window* w);
bool EffectiveTopmost(const Window* w);
// Raises a top-level window to the top of its band, its owned windows above it.
void BringToTop(HWND hwnd);
void InsertTopLevel(HWND hwnd);

// Records what every window shows before a change of visibility, z-order or position and, when
// the outermost one ends, gives every window the area it newly shows as update region and
// restores uncovered desktop. A window moved by `delta` keeps its pixels when `copyBits`.
class ScreenChange {
public:
    ScreenChange(HWND moved = 0, POINT delta = {}, bool copyBits = false);
    ~ScreenChange();
    ScreenChange(const ScreenChange&) = delete;
    ScreenChange& operator=(const ScreenChange&) = delete;

private:
    struct Entry {
        HWND hwnd;
        HWND parent;
        RectSet before;
        bool inMoved;
    };
    bool outer_;
    HWND moved_;
    POINT delta_;
    bool copyBits_;
    std::vector<Entry> entries_;
    RectSet desktopBefore_;
};

void NotifyTopLevel(HWND hwnd);  // tells the back end a top-level window's place and title
void ForgetTopLevel(HWND hwnd);

// ---- Painting (paint.cpp) -------------------------------------------------------------------
// Adds screen area to a window's update region (frame and client); children get their part
// unless the window clips them, or always when `allChildren`.
void InvalidateScreenArea(HWND hwnd, const RectSet& area, bool allChildren);
bool NeedsPaint(const Window* w);
HWND FindWindowToPaint(HWND filter);
void PaintTaken(HWND hwnd);  // its WM_PAINT was removed from the queue
void PaintFrameIfDue(HWND hwnd);  // WM_NCPAINT when the frame is due
void ReleaseWindowDCs(HWND hwnd);
HDC TrackedScreenDC(HWND hwnd, POINT origin, const std::vector<RECT>& clip);  // until ReleaseDC
void CopyDesktop();                      // the desktop picture, taken at start
void RestoreDesktop(const RectSet& area);
void MoveScreenPixels(const RectSet& dest, POINT delta);  // dest gets what lay at dest - delta

// ---- Focus, activation, capture (focus.cpp) -------------------------------------------------
HWND ActiveWindow();
bool Activate(HWND hwnd, bool forceOld, WPARAM how = WA_ACTIVE);
void AfterWindowLeaves(HWND hwnd);  // hidden or about to be destroyed: focus, capture, activation
void DeactivateApp();
void ReactivateApp();

// ---- Messages (message.cpp, input.cpp) -----------------------------------------------------
// A message as the queue keeps it: with the time and the pointer position of now.
MSG StampMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(const MSG& msg);
void RemoveMessagesFor(HWND hwnd);
void TranslateEvent(const backend::Event& ev);
// The characters of a key press belong to the window that got the press: TranslateMessage posts
// them there. A press removed from the queue and not translated gives them to the focus.
void InputTaken(const MSG& msg);
bool TranslateKey(const MSG& keyDown);
void SettleUntranslatedKey();
// After windows were shown, hidden, moved or restacked, the window that is now under the pointer
// gets WM_SETCURSOR (once per turn of the message loop, and only when it is another window).
void PointerSceneChanged();
void SetCursorIfSceneChanged();
POINT PointerPos();
// A left press on a caption: the window follows the pointer until the button is released.
void BeginCaptionDrag(HWND hwnd);
void SetPointerPos(POINT p);
bool MatchesFilter(HWND msgHwnd, HWND filter);
uint64_t Now();
void Present();

// ---- Timers (timer.cpp) ---------------------------------------------------------------------
uint64_t NextTimerDeadline(HWND filter);
bool TakeDueTimer(HWND filter, bool remove, MSG& out);
bool IsTimerCallback(HWND hwnd, UINT id, LPARAM proc);
void KillWindowTimers(HWND hwnd);

// ---- Classes (class.cpp) ---------------------------------------------------------------------
std::shared_ptr<WindowClass> FindClass(const char* name);
std::string UpperKey(const char* name);

// ---- Settings made through port.h (settings.cpp) --------------------------------------------
void AfterDispatch(const MSG& msg);
void Terminate();
bool RegisterWindowMessageFails();
bool ProcInstancesAvailable();

// Update regions that grow past this many rectangles become their bounding rectangle.
constexpr size_t kUpdatePieceLimit = 32;
constexpr HCURSOR kArrowCursor = 0x7F00;

}  // namespace win::wm
