// The test host under wine reads the module's menus as a real host does,
// with the Windows menu API.
#include <windows.h>

#include "simhost/MenuReader.h"

namespace simhost {

namespace {

// Item text is cut to 255 characters plus the terminator.
constexpr int kTextCapacity = 256;

}  // namespace

// Walks the menu by position and recurses into each submenu; a null menu gives an empty list.
// GetMenuItemID gives -1 for an item that opens a submenu.
std::vector<MenuItemView> ReadMenu(void* menu) {
    const auto handle = static_cast<HMENU>(menu);
    std::vector<MenuItemView> items;
    const int count = handle != nullptr ? GetMenuItemCount(handle) : 0;
    for (int position = 0; position < count; ++position) {
        MenuItemView item{};
        item.id = GetMenuItemID(handle, position);
        item.state = GetMenuState(handle, static_cast<UINT>(position), MF_BYPOSITION);
        item.separator = (item.state & MF_SEPARATOR) != 0;
        wchar_t text[kTextCapacity] = {};
        GetMenuStringW(handle, static_cast<UINT>(position), text, kTextCapacity, MF_BYPOSITION);
        item.text = reinterpret_cast<const char16_t*>(text);
        if (HMENU submenu = GetSubMenu(handle, position); submenu != nullptr) {
            item.submenu = ReadMenu(submenu);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// DestroyMenu also destroys the menu's submenus; null is ignored.
void DestroyHostMenu(void* menu) {
    if (menu != nullptr) DestroyMenu(static_cast<HMENU>(menu));
}

}  // namespace simhost
