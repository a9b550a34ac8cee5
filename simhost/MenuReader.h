// How the host walks a menu that the module hands over (GetActionMenu,
// GetExpressionMenu): every item by position, submenus included, and how
// it disposes of the menu afterwards. The native build reads the portable
// menu tree; the win32 test host reads a real menu with the Windows API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simhost {

struct MenuItemView {
    uint32_t id;          // command id; 0xFFFFFFFF for an item that opens a submenu
    std::u16string text;  // empty for a separator
    uint32_t state;       // the item's flags as the menu reports them
    std::vector<MenuItemView> submenu;
    bool separator;
};

// The items of `menu`, in order; empty for a null menu.
std::vector<MenuItemView> ReadMenu(void* menu);

// Destroys a menu that the module handed over, with its submenus.
void DestroyHostMenu(void* menu);

}  // namespace simhost
