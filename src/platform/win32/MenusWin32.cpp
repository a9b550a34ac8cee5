// Menus of the DLL: the Windows menu API on the module's own resources.
#include <windows.h>

#include "platform/Menus.h"
#include "platform/Resources.h"

namespace tornello {
namespace {

// The portable flag values must equal the Win32 MF_ flags, because they are passed to AppendMenuW
// and returned from GetMenuState without translation.
static_assert(kMenuGrayed == MF_GRAYED && kMenuDisabled == MF_DISABLED);
static_assert(kMenuChecked == MF_CHECKED && kMenuPopup == MF_POPUP);
static_assert(kMenuSeparator == MF_SEPARATOR);

// A MenuHandle is the HMENU itself, cast both ways.
HMENU Native(MenuHandle menu) { return reinterpret_cast<HMENU>(menu); }
MenuHandle Handle(HMENU menu) { return reinterpret_cast<MenuHandle>(menu); }
// char16_t and wchar_t are both UTF-16 code units on Windows, so the text is passed as it is.
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

MenuHandle LoadMenuResource(uint32_t id) {
    // The menu comes from the resources of the module that ThisModule returns.
    return Handle(LoadMenuW(static_cast<HINSTANCE>(ThisModule()), MAKEINTRESOURCEW(id)));
}

MenuHandle SubMenuAt(MenuHandle menu, int position) {
    return Handle(GetSubMenu(Native(menu), position));
}

MenuHandle CreateEmptyPopupMenu() { return Handle(CreatePopupMenu()); }

int MenuItemCount(MenuHandle menu) { return GetMenuItemCount(Native(menu)); }

uint32_t MenuItemId(MenuHandle menu, int position) {
    // GetMenuItemID gives (UINT)-1 for an item that opens a submenu.
    return GetMenuItemID(Native(menu), position);
}

int MenuItemText(MenuHandle menu, int position, char16_t* buffer, int capacity) {
    // Items are addressed by position, not by command id; the result is the count of characters
    // copied without the terminator.
    return GetMenuStringW(Native(menu), static_cast<UINT>(position),
                          reinterpret_cast<wchar_t*>(buffer), capacity, MF_BYPOSITION);
}

uint32_t MenuItemState(MenuHandle menu, int position) {
    return GetMenuState(Native(menu), static_cast<UINT>(position), MF_BYPOSITION);
}

bool AppendMenuSeparator(MenuHandle menu) {
    return AppendMenuW(Native(menu), MF_SEPARATOR, 0, nullptr) != FALSE;
}

bool AppendMenuCommand(MenuHandle menu, uint32_t id, uint32_t flags, const char16_t* text) {
    return AppendMenuW(Native(menu), MF_STRING | flags, id, Wide(text)) != FALSE;
}

bool AppendMenuPopup(MenuHandle menu, MenuHandle popup, const char16_t* text) {
    // For a popup item, AppendMenuW takes the submenu's handle in place of a command id.
    return AppendMenuW(Native(menu), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(Native(popup)),
                       Wide(text)) != FALSE;
}

// DestroyMenu also destroys the submenus attached to the menu.
void DestroyMenuTree(MenuHandle menu) { DestroyMenu(Native(menu)); }

}  // namespace tornello
