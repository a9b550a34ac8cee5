/*
 * Serves an Ogg image held in memory to libvorbisfile through read, seek, close and tell
 * callbacks. All four share one OggMemorySource passed as the opaque pointer. Reads copy from data
 * at position and advance it, seeks only set position, and tell reports it.
 */
#include "ogg/OggMemorySource.h"

#include <algorithm>
#include <cstring>

namespace tornello {
namespace {

OggMemorySource& Source(void* source) { return *static_cast<OggMemorySource*>(source); }

uint32_t RequestedBytes(size_t elementSize, size_t elementCount) {
    const uint64_t limit = UINT32_MAX;
    if (elementSize == 0 || elementCount == 0) return 0;
    // For example, 4-byte elements times 2^31 fail the elementSize check (4 > limit/2^31 = 1), so
    // the request saturates at UINT32_MAX.
    if (elementCount > limit || elementSize > limit / elementCount) return UINT32_MAX;
    return static_cast<uint32_t>(elementSize * elementCount);
}

}  // namespace

size_t OggMemoryRead(void* destination, size_t elementSize, size_t elementCount, void* source) {
    OggMemorySource& memory = Source(source);
    const uint32_t requested = RequestedBytes(elementSize, elementCount);
    // A position that a seek moved past size gives zero bytes available, not a wrapped difference.
    const uint32_t available = memory.position < memory.size ? memory.size - memory.position : 0;
    const uint32_t count = std::min(requested, available);
    // With a zero count no pointer into or past the data is formed.
    if (count != 0) std::memcpy(destination, memory.data + memory.position, count);
    memory.position += count;
    return count;
}

int OggMemorySeek(void* source, ogg_int64_t offset, int origin) {
    OggMemorySource& memory = Source(source);
    const uint32_t low = static_cast<uint32_t>(offset);
    switch (origin) {
        case 0: memory.position = low; break;
        case 1: memory.position += low; break;
        case 2: memory.position = memory.size + low; break;
        default: break;
    }
    return 0;
}

int OggMemoryClose(void*) { return 0; }

long OggMemoryTell(void* source) { return static_cast<long>(Source(source).position); }

ov_callbacks OggMemoryCallbacks() {
    return ov_callbacks{OggMemoryRead, OggMemorySeek, OggMemoryClose, OggMemoryTell};
}

}  // namespace tornello
