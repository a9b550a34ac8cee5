// WAV images: complete RIFF WAVE files held in memory. The module builds
// images of layout A from decoded PCM (44-byte header: RIFF, fmt of 16
// bytes, data), the sample conversion writes images of layout B (46-byte
// header: fmt of 18 bytes, one trailing byte), and FindWavData locates the
// PCM inside either.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tornello {

using WavImage = std::vector<uint8_t>;

inline constexpr uint32_t kWavHeaderSizeA = 44;
inline constexpr uint32_t kWavHeaderSizeB = 46;

// Wraps signed 16-bit interleaved PCM in a layout A image. An odd trailing
// byte of `samples` is dropped. Only the low 16 bits of `channels` count.
WavImage BuildWavImage(std::span<const uint8_t> samples, uint32_t channels, uint32_t rate);

// Locates the PCM of an image that begins with "RIFF": the first position
// p whose four bytes are "data" and whose size field lies inside the image
// (p + 8 <= length) wins, wherever it stands, also inside another chunk.
// On success, dataOffset = p + 8 and dataSize = the stored size, cut to the
// bytes that follow it in the image, so that a caller copying dataSize
// bytes from dataOffset never leaves the image. On failure both outputs are
// left as they were.
bool FindWavData(const uint8_t* image, uint32_t length, uint32_t& dataOffset, uint32_t& dataSize);

}  // namespace tornello
