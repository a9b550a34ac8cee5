/*
 * Keeps a MemoryStream inside the caller's tornello::HostMemStream storage through free functions
 * taking void*. Init constructs it in place, Attach and Detach point it at a block and back to
 * nothing, and Destroy ends it. DecoderReadConverted forwards a host decoder read to SimDecoder.
 */
#include "simhost/MemoryStream.h"

#include <new>

#include "host/HostRuntime.h"
#include "simhost/SimDecoder.h"
#include "simhost/SimServices.h"

namespace simhost {

// Guarantees that the placement new below fits the caller's storage.
static_assert(sizeof(MemoryStream) <= sizeof(tornello::HostMemStream::storage));

// Laundered because the object was made by placement new in storage declared with another type.
MemoryStream* StreamIn(void* storage) { return std::launder(static_cast<MemoryStream*>(storage)); }

void MemStreamInit(void* stream) { new (stream) MemoryStream{nullptr, 0, 0, true}; }

void MemStreamAttach(void* stream, const void* data, uint32_t length) {
    MemoryStream* self = StreamIn(stream);
    self->data = static_cast<const uint8_t*>(data);
    self->length = length;
    self->position = 0;
}

void MemStreamDetach(void* stream, const void* data) {
    MemoryStream* self = StreamIn(stream);
    // Only the block that is attached is dropped, so detaching an older block leaves a newer
    // attachment in place.
    if (self->data == data) {
        self->data = nullptr;
        self->length = 0;
        self->position = 0;
    }
}

void MemStreamDestroy(void* stream) {
    MemoryStream* self = StreamIn(stream);
    self->constructed = false;
    self->~MemoryStream();
}

int32_t DecoderReadConverted(void* decoder, void* buffer, uint32_t size, uint32_t* bytesRead) {
    auto* self = static_cast<tornello::HostSoundDecoder*>(decoder);
    // static_cast does no check: the decoder must really be a SimDecoder.
    return static_cast<SimDecoder*>(self)->ReadConverted(buffer, size, bytesRead);
}

}  // namespace simhost
