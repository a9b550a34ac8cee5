// The host's memory streams and decoders as tornello-play.exe reads its
// sources with them (tools/SourceFormats.cpp, tools/WholeTrack.cpp): the
// simulated host's own services, called directly. (The module's calls of
// the same services go through the stand-in runtime library instead; on
// Linux both come from simhost/native/HostRuntimeNative.cpp.)
#include "host/HostRuntime.h"
#include "simhost/SimServices.h"

namespace tornello {

void HostMemStreamInit(HostMemStream* stream) { simhost::MemStreamInit(stream); }

void HostMemStreamAttach(HostMemStream* stream, const void* data, uint32_t length) {
    simhost::MemStreamAttach(stream, data, length);
}

void HostMemStreamDetach(HostMemStream* stream, const void* data) {
    simhost::MemStreamDetach(stream, data);
}

void HostMemStreamDestroy(HostMemStream* stream) { simhost::MemStreamDestroy(stream); }

int32_t HostDecoderReadConverted(HostSoundDecoder* decoder, void* buffer, uint32_t size,
                                 uint32_t* bytesRead) {
    return simhost::DecoderReadConverted(decoder, buffer, size, bytesRead);
}

}  // namespace tornello
