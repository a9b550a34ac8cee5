/*
 * Walks a RIFF WAVE image chunk by chunk from byte 12, takes the format from each "fmt " chunk
 * met, and stops at the first "data" chunk, returning its offset and its size cut to the image.
 * The little-endian helpers build each field from single bytes, so reads need no alignment and do
 * not depend on the machine's byte order.
 */
#include "simhost/PcmLayout.h"

#include <algorithm>
#include <cstring>

namespace simhost {
namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<PcmLayout> ReadPcmLayout(const uint8_t* image, size_t length) {
    if (image == nullptr || length < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    PcmLayout layout;
    bool haveFormat = false;
    // 64-bit, so that a huge chunk size cannot wrap the position on a 32-bit build.
    uint64_t pos = 12;
    // Each chunk header takes 8 bytes; a partial header at the end of the image ends the walk with
    // no layout.
    while (pos + 8 <= length) {
        const uint32_t size = ReadU32(&image[pos + 4]);
        const uint8_t* body = &image[pos + 8];
        // A "fmt " chunk counts only with 16 body bytes, both declared and present; a shorter one
        // is stepped over like any unknown chunk, and a later valid one overwrites an earlier one.
        if (std::memcmp(&image[pos], "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= length) {
            layout.channels = ReadU16(body + 2);
            layout.sampleRate = ReadU32(body + 4);
            layout.blockAlign = ReadU16(body + 12);
            layout.bitsPerSample = ReadU16(body + 14);
            if (layout.blockAlign == 0) {
                // A zero frame size is derived from the sample size: 2 channels of 24 bits give 2
                // * 3 = 6 bytes.
                layout.blockAlign =
                    static_cast<uint16_t>(layout.channels * ((layout.bitsPerSample + 7) / 8));
            }
            haveFormat = true;
        } else if (std::memcmp(&image[pos], "data", 4) == 0) {
            // A "data" chunk met before any usable "fmt " chunk gives no layout, even when a "fmt
            // " chunk follows it.
            if (!haveFormat || layout.blockAlign == 0 || layout.sampleRate == 0) {
                return std::nullopt;
            }
            layout.dataOffset = static_cast<uint32_t>(pos + 8);
            // A declared size of 1000 with only 600 bytes after the header gives 600.
            layout.dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, length - (pos + 8)));
            return layout;
        }
        // Chunks are padded to an even size.
        pos += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    return std::nullopt;
}

}  // namespace simhost
