// The host's records as one build lays them out: the host function table,
// the application record, the run header and the object header at the start
// of each RunData. The native build uses plain structs; the win32 test host
// lays them out at the real host's byte offsets. Either way they answer from
// the current SimHost.
#pragma once

#include <string>

#include "host/HostRuntime.h"
#include "simhost/SimHost.h"

namespace simhost {

class HostRecords {
public:
    virtual ~HostRecords() = default;
    virtual tornello::HostFunctionTable* FunctionTable() = 0;
    virtual tornello::HostApplication* Application() = 0;
    // Writes the host's object header at the start of an object's RunData.
    virtual void InitObjectHeader(void* runData, const std::u16string& name) = 0;
    // Copies the host's settings (option flags, version callback, registry)
    // into the records before the module is called.
    virtual void Sync(const SimHost& host) = 0;
};

}  // namespace simhost
