// A 64-bit digest of a stored image's bytes, for telling whether the bank
// still holds an image the module once read without keeping a copy of it.
// Four lanes of eight bytes, each word mixed in with a multiply and a
// rotation, then the lanes and the length folded together: several
// gigabytes a second, and no two images that a game or the module would
// store meet by chance. Not for adversaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tornello {

inline uint64_t ImageHash(const uint8_t* bytes, size_t length) {
    constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    auto rotate = [](uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
    auto round = [&](uint64_t lane, uint64_t word) {
        return rotate(lane + word * kPrime2, 31) * kPrime1;
    };
    auto word = [bytes](size_t at) {
        uint64_t w;
        std::memcpy(&w, bytes + at, 8);
        return w;
    };
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        for (int lane = 0; lane < 4; ++lane) lanes[lane] = round(lanes[lane], word(i + 8 * lane));
    }
    uint64_t h = rotate(lanes[0], 1) + rotate(lanes[1], 7) + rotate(lanes[2], 12) +
                 rotate(lanes[3], 18);
    for (; i + 8 <= length; i += 8) h = rotate(h ^ round(0, word(i)), 27) * kPrime1 + kPrime2;
    uint64_t tail = 0;
    if (i < length) std::memcpy(&tail, bytes + i, length - i);
    h = rotate(h ^ round(0, tail), 27) * kPrime1 + kPrime2;
    h ^= static_cast<uint64_t>(length) * kPrime2;
    h ^= h >> 33;
    h *= kPrime2;
    return h ^ (h >> 29);
}

}  // namespace tornello
