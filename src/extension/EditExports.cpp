// Edit-time entry points: creating the object, its place in the editor and
// its one property, "Global (Frame)".
#include "host/ExportList.h"
#include "extension/HostSupport.h"
#include "host/Records.h"
#include "resources/ResourceText.h"

using namespace tornello;

namespace {

// Codes of the host's edit function.
constexpr int32_t kEditResize = 5;
constexpr int32_t kEditInsertProperties = 1;
constexpr int32_t kEditRefreshProperty = 18;

// The property table: "Global (Frame)" as a check box, then the end mark.
const PropertyEntry kProperties[] = {
    {kPropertyGlobalFrame, IDS_PROP_GLOBAL, 401, 1010, 1, 0},
    {0, 0, 0, 0, 0, 0},
};

}  // namespace

// A host that fails the support check gets -1; a new object starts as global.
extern "C" int32_t TORNELLO_EXPORT_CC CreateObject(HostFunctionTable* table, void*,
                                                  EditData* editData) {
    if (!IsHostSupported(table)) return -1;
    editData->isGlobal = 1;
    // The resize code is passed the edit data's own address and sizeof(EditData).
    HostEditFunction(table, editData, kEditResize, reinterpret_cast<intptr_t>(editData),
                     sizeof(EditData), 0);
    return 0;
}

extern "C" void TORNELLO_EXPORT_CC GetObjectRect(HostFunctionTable*, EditRect* rect, void*,
                                                 EditData*) {
    // The object is a 32 by 32 box from its top-left corner: left 10, top 20 gives right 42,
    // bottom 52.
    rect->right = rect->left + 32;
    rect->bottom = rect->top + 32;
}

extern "C" int32_t TORNELLO_EXPORT_CC GetFilters(HostFunctionTable*, EditData*, uint32_t flags,
                                                void*) {
    // Only the bit of value 2 counts: flags 3 gives 1, flags 5 gives 0.
    return (flags & 2u) != 0 ? 1 : 0;
}

extern "C" int32_t TORNELLO_EXPORT_CC GetProperties(HostFunctionTable* table, EditData* editData,
                                                   int32_t) {
    // Hands the host the whole property table, which ends with the all-zero entry.
    HostEditFunction(table, editData, kEditInsertProperties,
                     reinterpret_cast<intptr_t>(kProperties), 1, 1);
    return 1;
}

extern "C" int32_t TORNELLO_EXPORT_CC GetPropCheck(HostFunctionTable*, EditData* editData,
                                                  uint32_t id) {
    // Any other id reads as unchecked.
    return id == kPropertyGlobalFrame ? editData->isGlobal : 0;
}

extern "C" void TORNELLO_EXPORT_CC SetPropCheck(HostFunctionTable* table, EditData* editData,
                                                uint32_t id, int32_t value) {
    // Other ids change nothing. After the value is stored, the refresh code lets the editor show
    // it.
    if (id != kPropertyGlobalFrame) return;
    editData->isGlobal = value;
    HostEditFunction(table, editData, kEditRefreshProperty, 0, 0, 0);
}
