// Edit-time entry points over the action and expression tables: the menus
// the author picks from, the codes behind their items, and the records the
// host reads. The object has no condition: no condition menu, no record.
#include "host/ExportList.h"
#include "extension/HostSupport.h"
#include "extension/InfoRecords.h"
#include "extension/PopupMenus.h"
#include "resources/ResourceText.h"

using namespace tornello;

namespace {

// The host reads a record from its code field on.
const uint8_t* HostViewOfRecord(const InfoTable& table, int16_t code) {
    const uint8_t* record = FindInfoRecord(table, code);
    return record != nullptr ? record + kInfoCodeOffset : nullptr;
}

}  // namespace

extern "C" void* TORNELLO_EXPORT_CC GetActionMenu(HostFunctionTable* table, void*, EditData*) {
    return IsHostSupported(table) ? BuildPopupMenu(IDM_ACTIONS) : nullptr;
}

extern "C" void* TORNELLO_EXPORT_CC GetConditionMenu(HostFunctionTable* table, void*, EditData*) {
    // The host is tested as for the other menus; there is no menu to give.
    static_cast<void>(IsHostSupported(table));
    return nullptr;
}

extern "C" void* TORNELLO_EXPORT_CC GetExpressionMenu(HostFunctionTable* table, void*,
                                                     EditData*) {
    return IsHostSupported(table) ? BuildPopupMenu(IDM_EXPRESSIONS) : nullptr;
}

extern "C" int16_t TORNELLO_EXPORT_CC GetActionCodeFromMenu(HostFunctionTable*, int16_t menuId) {
    return FindCodeFromMenu(ActionInfoTable, menuId);
}

extern "C" int16_t TORNELLO_EXPORT_CC GetConditionCodeFromMenu(HostFunctionTable*, int16_t) {
    return -1;
}

extern "C" int16_t TORNELLO_EXPORT_CC GetExpressionCodeFromMenu(HostFunctionTable*,
                                                               int16_t menuId) {
    return FindCodeFromMenu(ExpressionInfoTable, menuId);
}

extern "C" const uint8_t* TORNELLO_EXPORT_CC GetActionInfos(HostFunctionTable*, int16_t code) {
    return HostViewOfRecord(ActionInfoTable, code);
}

extern "C" const uint8_t* TORNELLO_EXPORT_CC GetConditionInfos(HostFunctionTable*, int16_t code) {
    return HostViewOfRecord(ConditionInfoTable, code);
}

extern "C" const uint8_t* TORNELLO_EXPORT_CC GetExpressionInfos(HostFunctionTable*,
                                                                int16_t code) {
    return HostViewOfRecord(ExpressionInfoTable, code);
}
