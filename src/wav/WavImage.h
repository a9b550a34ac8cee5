// WAV images: complete RIFF WAVE files held in memory. The module builds
// images of layout A from decoded PCM (44-byte header: RIFF, fmt of 16
// bytes, data), the sample conversion writes images of layout B (46-byte
// header: fmt of 18 bytes, one trailing byte), and FindWavData locates the
// PCM inside either.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace tornello {

// An allocator whose elements made without a value are left unwritten
// (default-initialised) instead of zeroed: an image is sized first and
// then written in full, header and samples, so zeroing it first would only
// cost a pass over every byte. Elements made with a value (resize(n, v),
// a copy, an insert) are written as usual.
template <typename T>
struct UnzeroedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    UnzeroedAllocator() = default;
    template <typename U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A WAV image. WavImage(n) and resize(n) leave the new bytes unwritten:
// whoever sizes an image so writes every byte of it.
using WavImage = std::vector<uint8_t, UnzeroedAllocator<uint8_t>>;

inline constexpr uint32_t kWavHeaderSizeA = 44;
inline constexpr uint32_t kWavHeaderSizeB = 46;

// Wraps signed 16-bit interleaved PCM in a layout A image. An odd trailing
// byte of `samples` is dropped. Only the low 16 bits of `channels` count.
WavImage BuildWavImage(std::span<const uint8_t> samples, uint32_t channels, uint32_t rate);

// A layout A image of `dataSize` bytes of samples (even) whose header is
// written and whose sample bytes, from offset 44, are left for the caller
// to write, all of them: once they are, the image is the one that
// BuildWavImage makes of those samples. Throws std::bad_alloc (or
// std::length_error) when it cannot be had.
WavImage NewWavImage(size_t dataSize, uint32_t channels, uint32_t rate);

// Locates the PCM of an image that begins with "RIFF": the first position
// p whose four bytes are "data" and whose size field lies inside the image
// (p + 8 <= length) wins, wherever it stands, also inside another chunk.
// On success, dataOffset = p + 8 and dataSize = the stored size, cut to the
// bytes that follow it in the image, so that a caller copying dataSize
// bytes from dataOffset never leaves the image. On failure both outputs are
// left as they were.
bool FindWavData(const uint8_t* image, uint32_t length, uint32_t& dataOffset, uint32_t& dataSize);

}  // namespace tornello
