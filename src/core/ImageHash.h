// A 64-bit digest of a stored image's bytes, for telling whether the bank
// still holds an image the module once read without keeping a copy of it.
// Eight bytes at a time, each word mixed in with a multiply and shifts, the
// length folded in last: a few gigabytes a second, and no two images that
// a game or the module would store meet by chance. Not for adversaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tornello {

inline uint64_t ImageHash(const uint8_t* bytes, size_t length) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    auto mix = [](uint64_t h, uint64_t word) {
        h ^= word + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h *= kMultiplier;
        return h ^ (h >> 29);
    };
    uint64_t h = 0xCBF29CE484222325ull;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = mix(h, word);
    }
    uint64_t tail = 0;
    if (i < length) std::memcpy(&tail, bytes + i, length - i);
    h = mix(h, tail);
    return mix(h, static_cast<uint64_t>(length));
}

}  // namespace tornello
