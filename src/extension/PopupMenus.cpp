/*
 * Rebuilds edit-time popup menus from menu resources. The first popup of the loaded resource is
 * copied item by item into a new popup, descending into submenus, and then the loaded resource is
 * destroyed. A separate search runs depth-first through the same kind of tree to find an item's
 * text by its command id.
 */
#include "extension/PopupMenus.h"

#include <array>

namespace tornello {
namespace {

// Room for the text of one menu item, terminator included.
constexpr int kMenuTextCapacity = 80;

}  // namespace

MenuHandle BuildPopupMenu(uint32_t menuResourceId) {
    MenuHandle loaded = LoadMenuResource(menuResourceId);
    if (loaded == nullptr) return nullptr;
    MenuHandle popup = nullptr;
    // Only the resource's first popup is copied; any later top-level popups are ignored.
    if (MenuHandle source = SubMenuAt(loaded, 0); source != nullptr) {
        popup = CreateEmptyPopupMenu();
        if (popup != nullptr) CopyMenuItems(popup, source);
    }
    // The loaded resource is destroyed whether or not the copy succeeded; the popup keeps no
    // reference to it, because every item was appended afresh.
    DestroyMenuTree(loaded);
    return popup;
}

void CopyMenuItems(MenuHandle destination, MenuHandle source) {
    // Each recursion level has its own buffer, so copying a submenu does not overwrite the text of
    // the item that called it.
    std::array<char16_t, kMenuTextCapacity> text{};
    const int count = MenuItemCount(source);
    for (int position = 0; position < count; ++position) {
        const uint32_t id = MenuItemId(source, position);
        // An item id of 0 is taken to be a separator, so it is appended without text or state.
        if (id == 0) {
            AppendMenuSeparator(destination);
            continue;
        }
        MenuItemText(source, position, text.data(), kMenuTextCapacity);
        if (id != kMenuSubmenuId) {
            AppendMenuCommand(destination, id, MenuItemState(source, position), text.data());
            continue;
        }
        MenuHandle popup = CreateEmptyPopupMenu();
        // When no popup can be created, the whole submenu is skipped and the items after it are
        // still copied.
        if (popup == nullptr) continue;
        // A popup that could not be appended belongs to nobody: drop it.
        if (!AppendMenuPopup(destination, popup, text.data())) {
            DestroyMenuTree(popup);
            continue;
        }
        // The submenu is filled only after it has been appended, so by the time it is filled its
        // owner is already the destination.
        CopyMenuItems(popup, SubMenuAt(source, position));
    }
}

bool CopyMenuTextById(MenuHandle menu, uint32_t id, char16_t* buffer, int capacity) {
    const int count = MenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const uint32_t itemId = MenuItemId(menu, position);
        // Submenus are searched as they are reached, so a match inside an earlier submenu wins
        // over a later top-level item with the same id.
        if (itemId == kMenuSubmenuId) {
            if (CopyMenuTextById(SubMenuAt(menu, position), id, buffer, capacity)) return true;
        } else if (itemId == id) {
            MenuItemText(menu, position, buffer, capacity);
            return true;
        }
    }
    return false;
}

}  // namespace tornello
