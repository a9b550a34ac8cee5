// The arithmetic of the fill, kept free of threads and host calls so that it
// can be tested on its own. Every function here is [any].
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tornello {

// The fill counts bytes at the merged sample's own byte rate, taken from its
// format chunk when the merge is built. A format that cannot be read, or a
// byte rate of 0, counts as 16-bit mono PCM at 44100 Hz: 88.2 bytes per
// millisecond, the format into which WAV sources are converted.
inline constexpr uint32_t kDefaultBytesPerSecond = 88200;

// Bytes per millisecond of a byte rate in bytes per second. 88200 gives
// exactly the double 88.2 (the division is correctly rounded).
inline double BytesPerMillisecond(uint32_t bytesPerSecond) {
    return (bytesPerSecond == 0 ? kDefaultBytesPerSecond : bytesPerSecond) / 1000.0;
}

// Milliseconds to bytes, truncated toward zero. In 64 bits, every
// millisecond value the host can report fits at any byte rate a format can
// declare, so no value has to be held back.
inline int64_t MillisecondsToBytes(uint32_t milliseconds, double bytesPerMillisecond) {
    return static_cast<int64_t>(static_cast<double>(milliseconds) * bytesPerMillisecond);
}

// The bytes of one millisecond, rounded up: how far a position or duration
// that the host rounds to whole milliseconds can lie from the truth.
inline int64_t OneMillisecondOfBytes(double bytesPerMillisecond) {
    return static_cast<int64_t>(std::ceil(bytesPerMillisecond));
}

// Bytes that must have been played before the fill starts writing.
inline int32_t PrimedThreshold(int32_t introSize, int32_t ringLength) {
    return std::min(introSize, ringLength) / 4;
}

// The bytes that one play of the merged sample lasts, as the fill counts
// them. The host reports the duration in whole milliseconds, rounded in a
// way of its own, so `total` lies up to a millisecond's bytes from the ring
// in either direction; counting plays by `total` would gain or lose that
// much at every wrap and the fill would drift away from the play position.
// When the duration agrees with the ring to within a millisecond (and a
// byte for the truncation), a play is the ring's exact length; a duration
// that says something else altogether is taken as it stands.
inline int64_t PlayLength(int64_t total, int32_t ringLength, double bytesPerMillisecond) {
    const int64_t tolerance = OneMillisecondOfBytes(bytesPerMillisecond) + 1;
    const int64_t gap = total > ringLength ? total - ringLength : ringLength - total;
    return gap <= tolerance ? ringLength : total;
}

// Bytes played since the last look, from the play position (`cursor`, in
// bytes) and the bytes counted so far. Both are compared within one play,
// modulo its length, which holds whether the host's position restarts at 0
// on every play or keeps growing across plays, over any number of wraps:
// a position behind the count is a wrap. A position that moves back by
// less than about two milliseconds is the host's rounding, not a wrap, and
// gives no advance (the count waits until the position passes it again).
// An advance is kept below the ring's length so that one cycle never writes
// over bytes that are still to be played.
inline int32_t PlayAdvance(int64_t cursor, int32_t playedBytes, int64_t total,
                           int32_t ringLength, double bytesPerMillisecond) {
    if (total <= 0 || ringLength <= 0 || cursor < 0 || playedBytes < 0) return 0;
    const int64_t play = PlayLength(total, ringLength, bytesPerMillisecond);
    const int64_t forward = (cursor % play - playedBytes % play + play) % play;
    const int64_t rounding =
        std::min(2 * OneMillisecondOfBytes(bytesPerMillisecond) + 1, play / 4);
    if (forward == 0 || forward >= play - rounding) return 0;
    return static_cast<int32_t>(std::min<int64_t>(forward, ringLength - 1));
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
