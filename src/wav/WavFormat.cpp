/*
 * Reads the format a RIFF WAVE image declares, and tells whether its PCM is already plain 16-bit
 * PCM that a conversion would store unchanged. Both functions walk the chunk list from byte 12,
 * stepping over each chunk's 8-byte header, its size and its pad byte. HoldsPlainPcm16 first takes
 * the format from FindWavFormat, then walks again to the "data" chunk and checks it against the
 * byte scan of FindWavData.
 */
#include "wav/WavFormat.h"

#include <cstring>

#include "core/LittleEndian.h"
#include "wav/WavImage.h"

namespace tornello {

bool FindWavFormat(const uint8_t* image, uint32_t length, WavFormat& format) {
    constexpr uint32_t kFirstChunk = 12;
    constexpr uint32_t kChunkHeader = 8;
    constexpr uint32_t kFormatFields = 16;
    if (image == nullptr || length < kFirstChunk || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0) {
        return false;
    }
    // 64 bits, so that a size field near 4 GiB cannot wrap the walk around.
    uint64_t at = kFirstChunk;
    // The walk stops once a whole chunk header no longer fits; a chunk whose size runs past the
    // end only ends the walk on the next step.
    while (at + kChunkHeader <= length) {
        const uint8_t* chunk = image + at;
        const uint32_t size = GetLe32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= kFormatFields &&
            at + kChunkHeader + kFormatFields <= length) {
            const uint8_t* fields = chunk + kChunkHeader;
            format = {GetLe16(fields), GetLe16(fields + 2), GetLe32(fields + 4),
                      GetLe32(fields + 8), GetLe16(fields + 12), GetLe16(fields + 14)};
            return true;
        }
        // Example: a chunk of size 17 at offset 12 moves the walk to 12 + 8 + 17 + 1 = 38.
        at += kChunkHeader + uint64_t{size} + (size & 1u);  // chunks are padded to even sizes
    }
    return false;
}

bool HoldsPlainPcm16(const uint8_t* image, uint32_t length, WavFormat& format) {
    constexpr uint32_t kFirstChunk = 12;
    constexpr uint32_t kChunkHeader = 8;
    WavFormat found;
    if (!FindWavFormat(image, length, found) || found.formatTag != 1 ||
        found.bitsPerSample != 16 || found.channels == 0 || found.sampleRate == 0 ||
        found.blockAlign != 2u * found.channels) {
        return false;
    }
    // The chunk walk's "data" chunk, after the format.
    bool formatSeen = false;
    uint64_t at = kFirstChunk;
    while (at + kChunkHeader <= length) {
        const uint8_t* chunk = image + at;
        const uint32_t size = GetLe32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) formatSeen = true;
        if (std::memcmp(chunk, "data", 4) == 0) {
            uint32_t scanOffset = 0;
            uint32_t scanSize = 0;
            if (!formatSeen || size == 0 || size % found.blockAlign != 0 ||
                at + kChunkHeader + size > length ||
                !FindWavData(image, length, scanOffset, scanSize) ||
                scanOffset != at + kChunkHeader || scanSize != size) {
                return false;
            }
            format = found;
            return true;
        }
        at += kChunkHeader + uint64_t{size} + (size & 1u);
    }
    return false;
}

}  // namespace tornello
