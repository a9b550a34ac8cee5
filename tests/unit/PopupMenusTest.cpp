/*
 * Checks that the native menu helpers answer the way the Windows menu API does for a loaded menu
 * resource: item counts, ids, state words, submenus, positions with no item, and text cut to a
 * buffer. It then tests the module's own helpers built on them. CopyMenuItems must deep-copy a
 * menu tree with flags and clipped texts, and CopyMenuTextById must find an id in nested submenus.
 * Each test frees every tree it creates with DestroyMenuTree.
 */
#include <gtest/gtest.h>

#include <string>

#include "extension/PopupMenus.h"
#include "platform/Menus.h"
#include "resources/ResourceText.h"
#include "simhost/MenuReader.h"

namespace tornello {
namespace {

using simhost::MenuItemView;

// The native menu tree answers as the Windows menu API does where the
// module relies on it.
TEST(NativeMenus, AnswerAsWindowsDoes) {
    MenuHandle loaded = LoadMenuResource(IDM_EXPRESSIONS);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(MenuItemCount(loaded), 1);
    EXPECT_EQ(MenuItemId(loaded, 0), kMenuSubmenuId);
    // For a popup item the state word carries its submenu's item count from bit 8 up, here 3, ORed
    // with kMenuPopup, as GetMenuState reports it.
    EXPECT_EQ(MenuItemState(loaded, 0), (3u << 8) | kMenuPopup);
    MenuHandle popup = SubMenuAt(loaded, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(MenuItemId(popup, 0), 0u);
    EXPECT_EQ(MenuItemState(popup, 0), kMenuSeparator | kMenuGrayed | kMenuDisabled);
    EXPECT_EQ(MenuItemId(popup, 1), 27000u);
    EXPECT_EQ(MenuItemState(popup, 1), 0u);
    EXPECT_EQ(SubMenuAt(popup, 1), nullptr);
    // A position without an item.
    EXPECT_EQ(MenuItemId(popup, 3), kMenuSubmenuId);
    EXPECT_EQ(MenuItemState(popup, 3), 0xFFFFFFFFu);
    // Text cut to the buffer, zero-terminated; no buffer gives the length.
    char16_t text[5] = {u'x', u'x', u'x', u'x', u'x'};
    // A buffer of 4 units takes 3 characters and the terminator, and the call returns 3; the fifth
    // 'x' is never reached.
    EXPECT_EQ(MenuItemText(popup, 1, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"get");
    // With no buffer the call returns the full text length, 19, which the clipped read above hid.
    EXPECT_EQ(MenuItemText(popup, 1, nullptr, 0), 19);
    DestroyMenuTree(loaded);

    // An id with no menu resource gives no menu, and BuildPopupMenu passes that on rather than
    // building an empty popup.
    EXPECT_EQ(LoadMenuResource(20001), nullptr);
    EXPECT_EQ(BuildPopupMenu(20001), nullptr);
}

TEST(PopupMenus, CopyMenuItemsCopiesSubmenusAndStateFlags) {
    const std::u16string longText(100, u'w');
    MenuHandle source = CreateEmptyPopupMenu();
    AppendMenuCommand(source, 100, kMenuChecked, u"Alpha");
    AppendMenuSeparator(source);
    MenuHandle more = CreateEmptyPopupMenu();
    AppendMenuCommand(more, 200, kMenuGrayed | kMenuDisabled, u"Beta");
    MenuHandle deeper = CreateEmptyPopupMenu();
    AppendMenuCommand(deeper, 300, 0, u"Gamma");
    AppendMenuPopup(more, deeper, u"Deeper");
    AppendMenuPopup(source, more, u"More");
    AppendMenuCommand(source, 101, 0, longText.c_str());

    MenuHandle copy = CreateEmptyPopupMenu();
    CopyMenuItems(copy, source);
    // The source tree is destroyed before the copy is read, so every submenu and text below has to
    // belong to the copy itself.
    DestroyMenuTree(source);
    const std::vector<MenuItemView> items = simhost::ReadMenu(copy);
    DestroyMenuTree(copy);

    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 100u);
    EXPECT_EQ(items[0].text, u"Alpha");
    EXPECT_EQ(items[0].state, kMenuChecked);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[1].id, 0u);
    EXPECT_EQ(items[2].id, kMenuSubmenuId);
    EXPECT_EQ(items[2].text, u"More");
    ASSERT_EQ(items[2].submenu.size(), 2u);
    EXPECT_EQ(items[2].submenu[0].id, 200u);
    EXPECT_EQ(items[2].submenu[0].text, u"Beta");
    EXPECT_EQ(items[2].submenu[0].state, kMenuGrayed | kMenuDisabled);
    const MenuItemView& deeperView = items[2].submenu[1];
    EXPECT_EQ(deeperView.text, u"Deeper");
    ASSERT_EQ(deeperView.submenu.size(), 1u);
    EXPECT_EQ(deeperView.submenu[0].id, 300u);
    EXPECT_EQ(deeperView.submenu[0].text, u"Gamma");
    // Item texts pass through a buffer of 80 units, terminator included.
    EXPECT_EQ(items[3].id, 101u);
    // 100 units come back as 79, since the 80-unit buffer keeps one unit for the terminator.
    EXPECT_EQ(items[3].text, longText.substr(0, 79));
}

TEST(PopupMenus, CopyMenuTextByIdSearchesSubmenus) {
    MenuHandle loaded = LoadMenuResource(IDM_ACTIONS);
    char16_t text[32] = {};
    EXPECT_TRUE(CopyMenuTextById(loaded, 25002, text, 32));
    EXPECT_EQ(std::u16string(text), u"oggPreLoad");
    // 27000 is an id from the expressions menu, so searching this tree, submenus included, finds
    // nothing and leaves the call false.
    EXPECT_FALSE(CopyMenuTextById(loaded, 27000, text, 32));
    DestroyMenuTree(loaded);
}

}  // namespace
}  // namespace tornello
