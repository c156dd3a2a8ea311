// The system menu: each window may have its own changed copy of the default items; reverting
// drops the copy. Only the items' states are kept here; menu_popup.cpp shows them.
#include <map>
#include <vector>

#include "platform/state.h"
#include "platform/user/dialog_internal.h"

namespace win {

namespace {

constexpr UINT kByPosition = 0x0400;

struct Item {
    WPARAM command;
    UINT state;
};

struct Menu {
    HWND owner;
    std::vector<Item> items;
};

const Item kDefaultItems[] = {
    {SC_RESTORE, MF_ENABLED},  {SC_MOVE, MF_ENABLED}, {SC_SIZE, MF_ENABLED},     {SC_MINIMIZE, MF_ENABLED},
    {SC_MAXIMIZE, MF_ENABLED}, {SC_CLOSE, MF_ENABLED}, {SC_TASKLIST, MF_ENABLED},
};

// Menu handles start well away from window handles, so a mix-up is seen at once.
constexpr HMENU kFirstHandle = 0x7000;
struct MenuTable {
    std::map<HMENU, Menu> menus;
    HMENU nextHandle = kFirstHandle;
};

MenuTable& M() { return platform_state::Get<MenuTable>(); }

HMENU MenuOf(HWND hwnd) {
    // Copies of windows that are gone are dropped on the way.
    std::erase_if(M().menus, [](const auto& entry) { return !IsWindow(entry.second.owner); });
    for (const auto& [handle, menu] : M().menus)
        if (menu.owner == hwnd) return handle;
    return 0;
}

Item* FindItem(HMENU handle, UINT id, UINT flags) {
    auto& menus = M().menus;
    auto it = menus.find(handle);
    if (it == menus.end()) return nullptr;
    std::vector<Item>& items = it->second.items;
    if (flags & kByPosition) return id < items.size() ? &items[id] : nullptr;
    for (Item& item : items)
        if (item.command == id) return &item;
    return nullptr;
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!hwnd || !IsWindow(hwnd)) return 0;
    HMENU existing = MenuOf(hwnd);
    if (revert) {
        if (existing) M().menus.erase(existing);
        return 0;
    }
    if (existing) return existing;
    MenuTable& t = M();
    while (t.menus.count(t.nextHandle) || t.nextHandle == 0) t.nextHandle = static_cast<HMENU>(t.nextHandle + 1);
    const HMENU handle = t.nextHandle;
    t.nextHandle = static_cast<HMENU>(t.nextHandle + 1);
    t.menus[handle] = Menu{hwnd, std::vector<Item>(std::begin(kDefaultItems), std::end(kDefaultItems))};
    return handle;
}

BOOL EnableMenuItem(HMENU menu, UINT idItem, UINT enable) {
    Item* item = FindItem(menu, idItem, enable);
    if (!item) return -1;
    const UINT previous = item->state;
    item->state = enable & (MF_GRAYED | MF_DISABLED);
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    const Item* item = FindItem(menu, id, flags);
    return item ? item->state : 0xFFFF;
}

namespace dialog_internal {

void ForgetSystemMenu(HWND hwnd) {
    if (HMENU handle = MenuOf(hwnd)) M().menus.erase(handle);
}

UINT SystemMenuItemState(HWND hwnd, WPARAM command) {
    if (HMENU handle = MenuOf(hwnd)) {
        const Item* item = FindItem(handle, static_cast<UINT>(command), MF_BYCOMMAND);
        return item ? item->state : MF_GRAYED;
    }
    for (const Item& item : kDefaultItems)
        if (item.command == command) return item.state;
    return MF_GRAYED;
}

}  // namespace dialog_internal

}  // namespace win
