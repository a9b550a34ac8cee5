// The host's memory stream: built in the caller's storage
// (tornello::HostMemStream), it reads one attached block of memory.
#pragma once

#include <cstdint>
#include <cstring>

namespace simhost {

struct MemoryStream {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
    bool constructed = false;

    // Copies up to `size` bytes from the position on; returns the count.
    uint32_t Read(void* buffer, uint32_t size) {
        if (data == nullptr || position >= length) return 0;
        const uint32_t count = size < length - position ? size : length - position;
        std::memcpy(buffer, data + position, count);
        position += count;
        return count;
    }
};

// The stream that lives in a caller's storage.
MemoryStream* StreamIn(void* storage);

}  // namespace simhost
