// The pure part of priming a merged sample: where the PCM of the pair lies,
// whether that still fits the stored images, and the first ring's worth of
// the stream copied into the merged PCM. No threads and no host calls, so
// that it can be tested on its own. Every function here is [any].
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tornello {

// Where the PCM lies in the three stored images. The loop's image has its
// PCM at the merged image's offset, since the merged image began as a copy
// of it.
struct MergeGeometry {
    int32_t introDataOffset = 0;
    int32_t introDataSize = 0;
    int32_t mergedDataOffset = 0;
    int32_t mergedDataSize = 0;
    uint32_t mergedByteRate = 0;  // bytes per second of the merged PCM; 0 unknown
};

// Lengths of the stored images, as HostGetSampleInfo gives them now.
struct StoredLengths {
    uint32_t merged = 0;
    uint32_t intro = 0;
    uint32_t loop = 0;
};

// True when every copy of priming and of the fill stays inside the images:
// the ring inside the merged image and inside the loop's image, the intro's
// PCM inside the intro's image. A ring of no bytes is not a built pair.
inline bool GeometryFits(const MergeGeometry& geometry, const StoredLengths& lengths) {
    auto inside = [](int32_t offset, int32_t size, uint32_t length) {
        return offset >= 0 && size >= 0 &&
               static_cast<int64_t>(offset) + size <= static_cast<int64_t>(length);
    };
    return geometry.mergedDataSize > 0 &&
           inside(geometry.mergedDataOffset, geometry.mergedDataSize, lengths.merged) &&
           inside(geometry.mergedDataOffset, geometry.mergedDataSize, lengths.loop) &&
           inside(geometry.introDataOffset, geometry.introDataSize, lengths.intro);
}

// Fill positions right after priming.
struct PrimedPositions {
    int32_t writePos;
    int32_t sourceReadPos;
    int32_t introShorter;
};

// Fill positions once the ring holds stream bytes 0 to ringSize - 1: the
// fill then goes on with the intro from offset ringSize (writing from the
// ring's end, which wraps to its start), or, when the intro is the
// shorter, with the loop from where the head left it (writing from the
// ring's start).
inline PrimedPositions PositionsAfterHead(int32_t introSize, int32_t ringSize) {
    const int32_t n = std::max(0, std::min(introSize, ringSize));
    if (n < ringSize) return {0, ringSize - n, 1};
    return {n, n, 0};
}

// Copies stream bytes `from` to `to` - 1 (at most ringSize) into the same
// places of the ring: the intro's bytes, and when the intro is the
// shorter, the loop's first bytes after it.
inline void CopyHead(uint8_t* ring, const uint8_t* intro, const uint8_t* loop, int32_t introSize,
                     int32_t ringSize, int32_t from, int32_t to) {
    to = std::min(to, ringSize);
    const int32_t n = std::max(0, std::min(introSize, ringSize));
    if (from < n) {
        const int32_t end = std::min(to, n);
        std::memmove(ring + from, intro + from, static_cast<size_t>(end - from));
        from = end;
    }
    if (from < to) std::memmove(ring + from, loop + (from - n), static_cast<size_t>(to - from));
}

// Copies stream bytes 0 to ringSize - 1 into the ring: the whole head.
inline PrimedPositions PrimeRing(uint8_t* ring, const uint8_t* intro, const uint8_t* loop,
                                 int32_t introSize, int32_t ringSize) {
    CopyHead(ring, intro, loop, introSize, ringSize, 0, ringSize);
    return PositionsAfterHead(introSize, ringSize);
}

}  // namespace tornello
