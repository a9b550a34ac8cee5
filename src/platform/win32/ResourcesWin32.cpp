// Resources of the DLL: the module handle from the entry routine, strings
// from the string table through LoadStringW.
#include <windows.h>

#include "platform/Resources.h"

namespace tornello {
namespace {
HINSTANCE moduleInstance = nullptr;
}

ModuleHandle ThisModule() { return moduleInstance; }

int LoadResourceString(uint32_t id, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    return LoadStringW(moduleInstance, id, reinterpret_cast<wchar_t*>(buffer), capacity);
}

}  // namespace tornello

// Keeps the module handle at process attach; every notification succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) tornello::moduleInstance = instance;
    return TRUE;
}
