// Menus of the native build: a tree of items that answers as the Windows
// menu API does, and the module's two menu resources built from the same
// ids and texts that the .rc file uses.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Menus.h"
#include "resources/ResourceText.h"

namespace tornello {

struct MenuObject {
    struct Item {
        uint32_t id;  // 0 for a separator, kMenuSubmenuId for a popup item
        std::u16string text;
        uint32_t flags;  // state and kind, as MenuItemState reports them
        std::unique_ptr<MenuObject> submenu;
    };
    std::vector<Item> items;
};

namespace {

// One item of a menu resource; id 0 is a separator.
struct ResourceItem {
    uint32_t id;
    std::u16string_view text;
};

constexpr ResourceItem kSeparator{0, u""};

// The items of the single top-level popup of each menu resource, in order.
constexpr ResourceItem kActionMenu[] = {
    kSeparator,
    {IDMN_ACT_PLAY, u"" TEXT_MENU_PLAY},
    {IDMN_ACT_PRELOAD, u"" TEXT_MENU_PRELOAD},
    kSeparator,
    {IDMN_ACT_OGG_LOOP_TAG, u"" TEXT_MENU_OGG_LOOP_TAG},
    {IDMN_ACT_OGG_PRELOAD, u"" TEXT_MENU_OGG_PRELOAD},
    kSeparator,
};

constexpr ResourceItem kExpressionMenu[] = {
    kSeparator,
    {IDMN_EXP_GENERATING_STATUS, u"" TEXT_MENU_GENERATING_STATUS},
    kSeparator,
};

// A separator reports itself greyed and disabled, as the Windows menu API
// does.
constexpr uint32_t kSeparatorFlags = kMenuSeparator | kMenuGrayed | kMenuDisabled;

const MenuObject::Item* ItemAt(MenuHandle menu, int position) {
    if (menu == nullptr || position < 0) return nullptr;
    if (static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    return &menu->items[static_cast<size_t>(position)];
}

}  // namespace

MenuHandle LoadMenuResource(uint32_t id) {
    std::span<const ResourceItem> items;
    switch (id) {
        case IDM_ACTIONS: items = kActionMenu; break;
        case IDM_EXPRESSIONS: items = kExpressionMenu; break;
        default: return nullptr;
    }
    auto popup = std::make_unique<MenuObject>();
    for (const ResourceItem& item : items) {
        const uint32_t flags = item.id == 0 ? kSeparatorFlags : 0;
        popup->items.push_back({item.id, std::u16string(item.text), flags, nullptr});
    }
    auto menu = std::make_unique<MenuObject>();
    menu->items.push_back({kMenuSubmenuId, u"", kMenuPopup, std::move(popup)});
    return menu.release();
}

MenuHandle SubMenuAt(MenuHandle menu, int position) {
    const MenuObject::Item* item = ItemAt(menu, position);
    return item != nullptr ? item->submenu.get() : nullptr;
}

MenuHandle CreateEmptyPopupMenu() { return new MenuObject; }

int MenuItemCount(MenuHandle menu) {
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

uint32_t MenuItemId(MenuHandle menu, int position) {
    const MenuObject::Item* item = ItemAt(menu, position);
    if (item == nullptr || item->submenu) return kMenuSubmenuId;
    return item->id;
}

int MenuItemText(MenuHandle menu, int position, char16_t* buffer, int capacity) {
    const MenuObject::Item* item = ItemAt(menu, position);
    if (item == nullptr) return 0;
    if (buffer == nullptr || capacity <= 0) return static_cast<int>(item->text.size());
    const size_t count = std::min(item->text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, item->text.data(), count * sizeof(char16_t));
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

uint32_t MenuItemState(MenuHandle menu, int position) {
    const MenuObject::Item* item = ItemAt(menu, position);
    if (item == nullptr) return 0xFFFFFFFFu;
    if (item->submenu) {
        const auto count = static_cast<uint32_t>(item->submenu->items.size());
        return (count << 8) | (item->flags & 0xFFu);
    }
    return item->flags;
}

bool AppendMenuSeparator(MenuHandle menu) {
    if (menu == nullptr) return false;
    menu->items.push_back({0, u"", kSeparatorFlags, nullptr});
    return true;
}

bool AppendMenuCommand(MenuHandle menu, uint32_t id, uint32_t flags, const char16_t* text) {
    if (menu == nullptr) return false;
    menu->items.push_back({id, text != nullptr ? text : u"", flags, nullptr});
    return true;
}

bool AppendMenuPopup(MenuHandle menu, MenuHandle popup, const char16_t* text) {
    if (menu == nullptr || popup == nullptr) return false;
    menu->items.push_back({kMenuSubmenuId, text != nullptr ? text : u"", kMenuPopup,
                           std::unique_ptr<MenuObject>(popup)});
    return true;
}

void DestroyMenuTree(MenuHandle menu) { delete menu; }

}  // namespace tornello
