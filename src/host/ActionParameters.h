// How a handler takes its parameters from the host: one call of
// HostGetActionParameter per parameter, in declaration order, all of them
// at the handler's very start.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/Records.h"
#include "host/HostRuntime.h"

namespace tornello {

// A sample parameter: the host's record, whose third 16-bit field is the
// sample handle, widened without sign.
inline int32_t TakeSampleParameter(RunData* runData) {
    const intptr_t record = HostGetActionParameter(runData->Host());
    if (record == 0) return 0;
    uint16_t handle;
    std::memcpy(&handle, reinterpret_cast<const uint8_t*>(record) + 4, sizeof handle);
    return handle;
}

// A number parameter: the value itself.
inline int32_t TakeNumberParameter(RunData* runData) {
    return static_cast<int32_t>(HostGetActionParameter(runData->Host()));
}

}  // namespace tornello
