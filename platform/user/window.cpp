// The window tree: handles, creation, destruction, parents, owners and siblings.
#include <algorithm>

#include "platform/gdi/internal.h"
#include "platform/run.h"
#include "platform/state.h"
#include "platform/user/internal.h"
#include "platform/user/wm.h"

namespace win {

namespace wm {

namespace {

// The map alone owns the windows; everything else names them by handle. The desktop is in the map
// but not in topLevels, so loops over the top-level windows do not meet it.
struct Tree {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // topmost first
    HWND desktop = 0;
    HWND lastHandle = 0;
};

Tree& T() { return platform_state::Get<Tree>(); }

constexpr HWND kFirstHandle = 0x0020;

// Handles go round the whole 16-bit range before one is used again.
HWND NewHandle() {
    Tree& t = T();
    for (uint32_t tries = 0; tries < 0x10000; ++tries) {
        // The cast wraps 0xFFFF + 1 to 0, and the next line lifts that to 0x0020. So 0 is never
        // handed out and can mean no window.
        HWND h = static_cast<HWND>(t.lastHandle + 1);
        if (h < kFirstHandle) h = kFirstHandle;
        t.lastHandle = h;
        if (!t.windows.count(h)) return h;
    }
    return 0;
}

LRESULT DesktopProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Takes the window out of its parent's list or the top-level list but leaves its record in the
// map. It reads the record, so it has to run before the erase.
void Unlink(Window* w) {
    auto drop = [&](std::vector<HWND>& v) { v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end()); };
    if (IsChildWindow(w)) {
        if (Window* p = Find(w->parent)) drop(p->children);
    } else {
        drop(T().topLevels);
    }
}

void AppendPreorder(HWND hwnd, std::vector<HWND>& out) {
    out.push_back(hwnd);
    const Window* w = Find(hwnd);
    if (!w) return;
    // Lists are topmost first, so they are walked backwards: a parent P with children {C, B} gives
    // P, B, C.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) AppendPreorder(*it, out);
}

}  // namespace

// The pointer stays good while other windows come and go, as the map holds each record through a
// unique_ptr, but it dies with its own window. After any SendMessage the handle has to be looked
// up again.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = T().windows.find(hwnd);
    return it == T().windows.end() ? nullptr : it->second.get();
}

bool IsChildWindow(const Window* w) { return w && w->parent != 0; }

HWND TopLevelOf(HWND hwnd) {
    const Window* w = Find(hwnd);
    while (w && IsChildWindow(w)) w = Find(w->parent);
    return w ? w->hwnd : 0;
}

bool IsAncestor(HWND ancestor, HWND hwnd) {
    for (const Window* w = Find(hwnd); w; w = IsChildWindow(w) ? Find(w->parent) : nullptr) {
        if (w->hwnd == ancestor) return true;
    }
    return false;
}

// This is the live list. A loop that may destroy windows has to run over a copy.
std::vector<HWND>& TopLevels() { return T().topLevels; }

std::vector<HWND> AllWindowsPreorder() {
    std::vector<HWND> out;
    const auto& tops = T().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) AppendPreorder(*it, out);
    return out;
}

HWND DesktopHandle() { return T().desktop; }

void InitWindows() {
    T() = Tree{};
    auto cls = std::make_shared<WindowClass>();
    cls->name = "#32769";
    cls->key = cls->name;
    auto w = std::make_unique<Window>();
    // The tree was just reset, so the desktop gets the first handle, 0x0020.
    w->hwnd = NewHandle();
    w->cls = cls;
    w->proc = DesktopProc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->rect = ScreenRect();
    T().desktop = w->hwnd;
    T().windows[w->hwnd] = std::move(w);
}

void DestroyAllWindows() {
    // The list is read afresh each time, because destroying one window also destroys those it
    // owns.
    while (!T().topLevels.empty()) {
        const HWND h = T().topLevels.front();
        if (!DestroyWindow(h)) {
            // A window whose destruction is already under way: drop it outright.
            if (Window* w = Find(h)) Unlink(w);
            T().windows.erase(h);
        }
    }
    T() = Tree{};
}

}  // namespace wm

using wm::Find;
using wm::Window;

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int16_t x,
                    int16_t y, int16_t width, int16_t height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
    if (!run::Started()) return 0;
    auto cls = wm::FindClass(className);
    if (!cls) return 0;
    // The desktop as parent counts as none, so a WS_CHILD window asked for on it is refused below.
    if (parent == wm::DesktopHandle()) parent = 0;
    if (parent && !Find(parent)) return 0;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parent) return 0;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->hwnd = wm::NewHandle();
    if (!w->hwnd) return 0;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // WS_VISIBLE is held back until ShowWindow at the end, which sends WM_SHOWWINDOW and records
    // the screen change only if the bit was clear.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // A negative size becomes zero: x = 10 and width = -5 give left and right both 10.
    w->rect = wm::MakeRect(x, y, x + std::max<int>(width, 0), y + std::max<int>(height, 0));
    w->instance = instance;
    w->id = menuOrId;
    w->text = windowName ? windowName : "";
    w->extra.assign(static_cast<size_t>(std::max<int16_t>(cls->wc.cbWndExtra, 0)), 0);
    const HWND hwnd = w->hwnd;
    if (child) {
        w->parent = parent;
        Find(parent)->children.push_back(hwnd);  // below its elder siblings: creation order is tab order
    } else {
        // An owner is always a top-level window: a popup created with a button as parent is owned
        // by the window that holds the button.
        w->owner = wm::TopLevelOf(parent);
    }
    wm::T().windows[hwnd] = std::move(owned);
    if (!child) wm::InsertTopLevel(hwnd);

    // The procedure sees the caller's values, WS_VISIBLE and negative sizes included, not the
    // adjusted ones in the record. The structure is on the stack, so its address is good only
    // during the two messages.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    SendMessage(hwnd, WM_NCCREATE, 0, csParam);
    // A procedure may destroy its own window in any of these messages, hence the look-up after
    // each.
    if (!Find(hwnd)) return 0;
    if (SendMessage(hwnd, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!Find(hwnd)) return 0;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return Find(hwnd) ? hwnd : 0;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

// The window is hidden first, then gets WM_DESTROY while its children still exist; they go next,
// and WM_NCDESTROY comes last. The record stays findable until the erase, as the procedures may
// still use the handle.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    // A second call from within a procedure, while the first is under way, returns FALSE and does
    // nothing.
    if (!w || hwnd == wm::DesktopHandle() || w->destroying) return FALSE;
    w->destroying = true;

    // Owned windows go first, while their owner still stands.
    for (HWND other : std::vector<HWND>(wm::TopLevels())) {
        // The loop runs over a copy, so a handle in it may already be gone.
        const Window* o = Find(other);
        if (o && o->owner == hwnd) DestroyWindow(other);
    }
    if (!Find(hwnd)) return TRUE;

    if (IsWindowVisible(hwnd)) {
        {
            wm::ScreenChange change;
            Find(hwnd)->style &= ~WS_VISIBLE;
        }
        wm::ForgetTopLevel(hwnd);
    }
    wm::AfterWindowLeaves(hwnd);

    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (Window* still = Find(hwnd)) {
        for (HWND c : std::vector<HWND>(still->children)) DestroyWindow(c);
    }
    // Done after WM_DESTROY, so that timers set and messages posted by its handler go too.
    wm::KillWindowTimers(hwnd);
    wm::RemoveMessagesFor(hwnd);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    wm::ReleaseWindowDCs(hwnd);
    // A procedure may have shown the window again since the first call. This needs the record, so
    // it comes before the erase.
    wm::ForgetTopLevel(hwnd);
    if (Window* last = Find(hwnd)) wm::Unlink(last);
    // The record's destructor wipes the text, and pointers to the window end here.
    wm::T().windows.erase(hwnd);
    // Whatever the procedures did meanwhile, no state may name the dead window.
    wm::AfterWindowLeaves(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

HWND GetParent(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w) return 0;
    return wm::IsChildWindow(w) ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    const Window* w = Find(hwnd);
    if (!w) return 0;
    if (relation == GW_OWNER) return wm::IsChildWindow(w) ? 0 : w->owner;
    if (relation == GW_CHILD) {
        // The top-level windows are the desktop's children, topmost first.
        const std::vector<HWND>& children = hwnd == wm::DesktopHandle() ? wm::TopLevels() : w->children;
        return children.empty() ? 0 : children.front();
    }
    if (hwnd == wm::DesktopHandle()) return 0;
    // Topmost first, so GW_HWNDNEXT goes down: in {A, B, C} the next of A is B, and A has no
    // previous one.
    const std::vector<HWND>& siblings = wm::IsChildWindow(w) ? Find(w->parent)->children : wm::TopLevels();
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end()) return 0;
    switch (relation) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return it + 1 == siblings.end() ? 0 : *(it + 1);
        case GW_HWNDPREV: return it == siblings.begin() ? 0 : *(it - 1);
        default: return 0;
    }
}

HWND GetDesktopWindow() { return wm::DesktopHandle(); }

namespace user_internal {

// The window keeps ownership; the pointer ends with the window or with the next SetWindowRecord.
WindowRecord* GetWindowRecord(HWND hwnd) {
    const Window* w = Find(hwnd);
    return w ? w->record.get() : nullptr;
}

// The record is taken by value, so it is destroyed even when the window does not exist and the
// result is false.
bool SetWindowRecord(HWND hwnd, std::unique_ptr<WindowRecord> record) {
    Window* w = Find(hwnd);
    if (!w) return false;
    w->record = std::move(record);
    return true;
}

// Returns a copy, so the caller may destroy or restack windows while going through it.
std::vector<HWND> ChildrenTopFirst(HWND parent) {
    if (!parent || parent == wm::DesktopHandle()) return wm::TopLevels();
    const Window* w = Find(parent);
    return w ? w->children : std::vector<HWND>{};
}

HWND GetOwner(HWND hwnd) {
    const Window* w = Find(hwnd);
    return w && !wm::IsChildWindow(w) ? w->owner : 0;
}

}  // namespace user_internal

}  // namespace win
