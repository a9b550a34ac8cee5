// Base of the simulated host's sound decoders: the host's decoder interface
// plus the converting read that the runtime library exports beside it.
#pragma once

#include <cstdint>

#include "host/HostRuntime.h"

namespace simhost {

class SimDecoder : public tornello::HostSoundDecoder {
public:
    // Reads PCM converted to outputFormat.
    virtual int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) = 0;

protected:
    ~SimDecoder() = default;
};

}  // namespace simhost
