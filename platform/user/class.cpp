// Window classes: registration, look-up without regard to case, class names.
#include <algorithm>
#include <cstring>

#include "platform/kernel.h"
#include "platform/state.h"
#include "platform/user/wm.h"

namespace win {

namespace wm {

namespace {

// Keeps the registered window classes in one table of shared platform state and finds them by a
// linear search on the upper-cased name. RegisterClass refuses a name that FindClass already
// finds, so keys stay unique. Entries are shared pointers, and their reference count tells
// UnregisterClass whether a class is in use.
struct ClassTable {
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
};

ClassTable& Table() { return platform_state::Get<ClassTable>(); }

}  // namespace

std::string UpperKey(const char* name) {
    std::string key = name ? name : "";
    AnsiUpper(key.data());
    return key;
}

std::shared_ptr<WindowClass> FindClass(const char* name) {
    // A null or empty name matches nothing.
    if (!name || !*name) return nullptr;
    const std::string key = UpperKey(name);
    for (const auto& c : Table().classes) {
        if (c->key == key) return c;
    }
    return nullptr;
}

}  // namespace wm

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0) return 0;
    if (wm::FindClass(wc->lpszClassName)) return 0;
    auto& table = wm::Table();
    if (table.nextAtom == 0) return 0;  // every atom used
    auto c = std::make_shared<wm::WindowClass>();
    c->name = wc->lpszClassName;
    c->key = wm::UpperKey(wc->lpszClassName);
    c->wc = *wc;
    // The caller's strings may not outlive the call, so their pointers are dropped; name holds a
    // copy.
    c->wc.lpszClassName = nullptr;
    c->wc.lpszMenuName = nullptr;
    c->atom = table.nextAtom++;
    table.classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    // This pointer and the table's entry make two references; more mean windows.
    auto c = wm::FindClass(className);
    if (!c) return FALSE;
    // A class stays while windows of it exist: each window holds a reference.
    if (c.use_count() > 2) return FALSE;
    auto& list = wm::Table().classes;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    return TRUE;
}

int16_t GetClassName(HWND hwnd, char* buffer, int16_t size) {
    const wm::Window* w = wm::Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // Leaves room for the terminator: "Button" with size 4 gives "But" and returns 3.
    const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}

}  // namespace win
