// A 64-bit digest of a stored image's bytes, for telling whether the bank
// still holds an image the module once read without keeping a copy of it.
// Four lanes of eight bytes, each word mixed in with a multiply and a
// rotation, then the lanes and the length folded together: several
// gigabytes a second, and no two images that a game or the module would
// store meet by chance. Not for adversaries.
//
// ImageHasher takes the bytes in pieces of any size and gives the digest
// that ImageHash gives of them all at once: an image written chunk by
// chunk is digested as it is written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tornello {

class ImageHasher {
public:
    void Update(const uint8_t* bytes, size_t length) {
        total_ += length;
        if (carried_ > 0) {
            const size_t take = std::min(length, kBlock - carried_);
            std::memcpy(carry_ + carried_, bytes, take);
            carried_ += take;
            bytes += take;
            length -= take;
            if (carried_ < kBlock) return;
            Block(carry_);
            carried_ = 0;
        }
        for (; length >= kBlock; bytes += kBlock, length -= kBlock) Block(bytes);
        std::memcpy(carry_, bytes, length);
        carried_ = length;
    }

    // `count` zero bytes.
    void UpdateZeros(size_t count) {
        static constexpr uint8_t kZeros[256] = {};
        for (; count > 0;) {
            const size_t take = std::min(count, sizeof kZeros);
            Update(kZeros, take);
            count -= take;
        }
    }

    uint64_t Final() const {
        uint64_t h = Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) +
                     Rotate(lanes_[3], 18);
        size_t i = 0;
        for (; i + 8 <= carried_; i += 8) h = Rotate(h ^ Round(0, Word(carry_ + i)), 27) * kPrime1 + kPrime2;
        uint64_t tail = 0;
        if (i < carried_) std::memcpy(&tail, carry_ + i, carried_ - i);
        h = Rotate(h ^ Round(0, tail), 27) * kPrime1 + kPrime2;
        h ^= static_cast<uint64_t>(total_) * kPrime2;
        h ^= h >> 33;
        h *= kPrime2;
        return h ^ (h >> 29);
    }

private:
    static constexpr size_t kBlock = 32;
    static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    static uint64_t Rotate(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static uint64_t Round(uint64_t lane, uint64_t word) {
        return Rotate(lane + word * kPrime2, 31) * kPrime1;
    }
    static uint64_t Word(const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    }
    void Block(const uint8_t* block) {
        for (int lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], Word(block + 8 * lane));
    }

    uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    uint8_t carry_[kBlock] = {};
    size_t carried_ = 0;
    size_t total_ = 0;
};

inline uint64_t ImageHash(const uint8_t* bytes, size_t length) {
    ImageHasher hasher;
    hasher.Update(bytes, length);
    return hasher.Final();
}

}  // namespace tornello
