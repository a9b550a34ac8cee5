// The module's entry points as the host holds them: one function pointer per
// export of ExportList.h. The native build takes the linked functions; the
// win32 test host finds them in the loaded DLL by name.
#pragma once

#include "host/ExportList.h"

namespace simhost {

struct ModuleExports {
#define TORNELLO_EXPORT_POINTER(result, name, params) result(TORNELLO_EXPORT_CC* name) params = nullptr;
    TORNELLO_EXPORT_LIST(TORNELLO_EXPORT_POINTER)
#undef TORNELLO_EXPORT_POINTER
};

// The names of all exports, in list order.
inline constexpr const char* kExportNames[] = {
#define TORNELLO_EXPORT_NAME(result, name, params) #name,
    TORNELLO_EXPORT_LIST(TORNELLO_EXPORT_NAME)
#undef TORNELLO_EXPORT_NAME
};

}  // namespace simhost
