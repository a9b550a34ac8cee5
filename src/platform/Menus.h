// Menus as Windows keeps them, behind one small interface: the module's
// menu resources, popup menus built from them, and the reading of items by
// position. The win32 backend calls the real API on the module's
// resources; the native backend keeps a tree of items and answers the
// same way, so that the module's menu code is written once.
#pragma once

#include <cstdint>

namespace tornello {

struct MenuObject;
// A menu; null is no menu. Whoever holds the top of a menu tree destroys
// it with DestroyMenuTree; popups appended to a menu belong to that menu.
using MenuHandle = MenuObject*;

// Item flags, as the Windows menu API has them: what AppendMenuCommand
// takes and what MenuItemState reports.
inline constexpr uint32_t kMenuGrayed = 0x0001;
inline constexpr uint32_t kMenuDisabled = 0x0002;
inline constexpr uint32_t kMenuChecked = 0x0008;
inline constexpr uint32_t kMenuPopup = 0x0010;
inline constexpr uint32_t kMenuSeparator = 0x0800;

// The command id that MenuItemId reports for an item that opens a submenu.
inline constexpr uint32_t kMenuSubmenuId = 0xFFFFFFFFu;

// LoadMenuW on the module: the menu resource `id`, or null when the module
// has none. Its items are the top-level popups of the resource.
MenuHandle LoadMenuResource(uint32_t id);
// GetSubMenu: the submenu that the item at `position` opens, or null.
MenuHandle SubMenuAt(MenuHandle menu, int position);
// CreatePopupMenu: a new empty popup menu, or null.
MenuHandle CreateEmptyPopupMenu();
// GetMenuItemCount: the number of items, -1 for no menu.
int MenuItemCount(MenuHandle menu);
// GetMenuItemID: the command id at `position`; 0 for a separator,
// kMenuSubmenuId for an item that opens a submenu or a position with no item.
uint32_t MenuItemId(MenuHandle menu, int position);
// GetMenuStringW by position: the item's text into `buffer` of `capacity`
// units, cut to fit and zero-terminated; returns the units copied.
int MenuItemText(MenuHandle menu, int position, char16_t* buffer, int capacity);
// GetMenuState by position: the item's flags (kMenuChecked, kMenuGrayed,
// kMenuSeparator, ...); for an item that opens a submenu, kMenuPopup with
// the submenu's item count in bits 8 to 15. 0xFFFFFFFF for no item.
uint32_t MenuItemState(MenuHandle menu, int position);
// AppendMenuW with MF_SEPARATOR.
bool AppendMenuSeparator(MenuHandle menu);
// AppendMenuW of a command item with `flags` (state flags such as
// kMenuChecked or kMenuGrayed).
bool AppendMenuCommand(MenuHandle menu, uint32_t id, uint32_t flags, const char16_t* text);
// AppendMenuW with MF_POPUP: `popup` opens from the new item and from now
// on belongs to `menu`.
bool AppendMenuPopup(MenuHandle menu, MenuHandle popup, const char16_t* text);
// DestroyMenu: the menu with every submenu it holds.
void DestroyMenuTree(MenuHandle menu);

}  // namespace tornello
