/*
 * Resolves a parameter title from the record's title string id when it has one, and otherwise from
 * the text of the menu item carrying the record's menu id, loading the menu resource and
 * destroying it after the copy.
 */
#include "extension/ParameterTitles.h"

#include "extension/PopupMenus.h"
#include "platform/Menus.h"
#include "platform/Resources.h"

namespace tornello {

void LoadParameterTitle(const InfoTable& table, int code, int parameterIndex,
                        uint32_t menuResourceId, char16_t* buffer, uint16_t length) {
    const uint8_t* record = FindInfoRecord(table, code);
    if (record == nullptr) return;
    if (parameterIndex >= 0 && parameterIndex < InfoParameterCount(record)) {
        const uint16_t titleId = InfoParameterTitleId(record, parameterIndex);
        if (titleId != 0) {
            LoadResourceString(titleId, buffer, length);
            return;
        }
    }
    // This fallback is also taken for an out-of-range index, such as index 0 of a record with no
    // parameters.
    MenuHandle menu = LoadMenuResource(menuResourceId);
    if (menu == nullptr) return;
    CopyMenuTextById(menu, InfoMenuId(record), buffer, length);
    DestroyMenuTree(menu);
}

}  // namespace tornello
