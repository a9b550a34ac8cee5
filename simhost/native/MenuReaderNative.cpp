// The native host reads the module's menus through the portable menu tree
// that the native build of the module keeps.
#include "platform/Menus.h"
#include "simhost/MenuReader.h"

namespace simhost {

namespace {

using tornello::MenuHandle;

constexpr int kTextCapacity = 256;

}  // namespace

std::vector<MenuItemView> ReadMenu(void* menu) {
    const auto handle = static_cast<MenuHandle>(menu);
    std::vector<MenuItemView> items;
    const int count = handle != nullptr ? tornello::MenuItemCount(handle) : 0;
    for (int position = 0; position < count; ++position) {
        MenuItemView item{};
        item.id = tornello::MenuItemId(handle, position);
        item.state = tornello::MenuItemState(handle, position);
        item.separator = (item.state & tornello::kMenuSeparator) != 0;
        char16_t text[kTextCapacity] = {};
        tornello::MenuItemText(handle, position, text, kTextCapacity);
        item.text = text;
        if (MenuHandle submenu = tornello::SubMenuAt(handle, position); submenu != nullptr) {
            item.submenu = ReadMenu(submenu);
        }
        items.push_back(std::move(item));
    }
    return items;
}

void DestroyHostMenu(void* menu) {
    if (menu != nullptr) tornello::DestroyMenuTree(static_cast<MenuHandle>(menu));
}

}  // namespace simhost
