// Edit-time menus handed to the host: copies of the module's menu
// resources, built through the platform menu interface.
#pragma once

#include <cstdint>

#include "platform/Menus.h"

namespace tornello {

// A new popup menu holding a copy of the first popup of menu resource
// `menuResourceId`; null when the resource or its popup is missing or no
// popup can be created. The caller owns the result; the loaded resource is
// destroyed before returning.
MenuHandle BuildPopupMenu(uint32_t menuResourceId);

// Appends to `destination` a copy of every item of `source`, in order:
// separators, command items with their id, text and state flags, and
// submenus copied the same way into new popups.
void CopyMenuItems(MenuHandle destination, MenuHandle source);

// Copies into `buffer` the text of the first item of `menu`, submenus
// included, whose command id is `id`; false when there is none.
bool CopyMenuTextById(MenuHandle menu, uint32_t id, char16_t* buffer, int capacity);

}  // namespace tornello
