// The arithmetic of the fill, kept free of threads and host calls so that it
// can be tested on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tornello {

// The fill counts 16-bit mono PCM at 44100 Hz: 88.2 bytes per millisecond.
inline constexpr double kBytesPerMillisecond = 88.2;
// The largest millisecond value whose byte count fits in 32 bits.
inline constexpr uint32_t kLargestCountableMilliseconds = 24347887;

// Milliseconds to bytes, truncated toward zero; larger values are held at
// the largest count that fits.
inline int32_t MillisecondsToBytes(uint32_t milliseconds) {
    const uint32_t bounded = std::min(milliseconds, kLargestCountableMilliseconds);
    return static_cast<int32_t>(static_cast<double>(bounded) * kBytesPerMillisecond);
}

// Bytes that must have been played before the fill starts writing.
inline int32_t PrimedThreshold(int32_t introSize, int32_t ringLength) {
    return std::min(introSize, ringLength) / 4;
}

// The bytes that one play of the merged sample lasts, as the fill counts
// them. The host reports the duration in whole milliseconds, so `total`
// falls short of the ring by up to 89 bytes; counting plays by `total` would
// lose that much at every wrap and the fill would drift behind the play
// position. When the duration accounts for the ring (a source at 88.2
// bytes per millisecond) a play is the ring's length; a source at another
// byte rate keeps the duration's own count.
inline int32_t PlayLength(int32_t total, int32_t ringLength) {
    const bool ringRate = total <= ringLength && ringLength - total <= 89;
    return ringRate ? ringLength : total;
}

// Bytes played since the last look, from the play position (`cursor`) and
// the bytes counted so far, both taken within one play. The host's position
// restarts at 0 on every play, so the counter is compared modulo the play's
// length, which stays right across any number of wraps. An advance is kept
// below the ring's length so that one cycle never writes over bytes that
// are still to be played.
inline int32_t PlayAdvance(int32_t cursor, int32_t playedBytes, int32_t total,
                           int32_t ringLength) {
    if (total <= 0) return 0;
    const int64_t play = PlayLength(total, ringLength);
    const int64_t played = playedBytes % play;
    const int64_t advance = (static_cast<int64_t>(cursor) - played + play) % play;
    if (advance <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(advance, std::max(ringLength - 1, 0)));
}

// The part of a source's PCM that one fill step takes.
struct SourceSpan {
    int32_t start;        // offset of the first byte taken
    int32_t count;        // bytes taken
    int32_t nextReadPos;  // read position after the step
    int32_t remainder;    // -1 when all bytes came from the source, else the bytes left over
};

inline SourceSpan TakeFromSource(int32_t readPos, int32_t count, int32_t size) {
    if (readPos < 0 || readPos > size) return {0, 0, readPos, count};
    if (static_cast<int64_t>(readPos) + count > size) {
        const int32_t taken = size - readPos;
        return {readPos, taken, readPos, count - taken};
    }
    return {readPos, count, readPos + count, -1};
}

// Copies `count` bytes into the ring at `writePos`, wrapping at its end, and
// advances `writePos`. `writePos` may equal `length`: the next write then
// starts at 0. A count above the ring's length is cut to it.
inline void RingCopy(uint8_t* ring, int32_t length, int32_t& writePos, const uint8_t* from,
                     int32_t count) {
    if (length <= 0 || count <= 0) return;
    count = std::min(count, length);
    if (writePos < 0 || writePos > length) writePos = 0;
    if (writePos + count <= length) {
        std::memcpy(ring + writePos, from, static_cast<size_t>(count));
        writePos += count;
        return;
    }
    const int32_t first = length - writePos;
    const int32_t rest = count - first;
    std::memcpy(ring + writePos, from, static_cast<size_t>(first));
    std::memcpy(ring, from + first, static_cast<size_t>(rest));
    writePos = rest;
}

}  // namespace tornello
