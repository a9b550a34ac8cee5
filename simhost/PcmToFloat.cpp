#include "simhost/PcmToFloat.h"

#include <cstring>

namespace simhost {
namespace {

// A little-endian signed integer of `bytes` bytes, placed in the top bytes
// of an int32 (as libsndfile widens 16- and 24-bit samples).
int32_t TopAligned(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * (4 - bytes + i));
    return static_cast<int32_t>(value);
}

}  // namespace

bool FloatReadable(uint16_t formatTag, uint16_t bitsPerSample) {
    if (formatTag == 1) {
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 ||
               bitsPerSample == 32;
    }
    return formatTag == 3 && (bitsPerSample == 32 || bitsPerSample == 64);
}

void PcmToFloat(const uint8_t* in, size_t samples, uint16_t formatTag, uint16_t bitsPerSample,
                float* out) {
    const int bytes = bitsPerSample / 8;
    for (size_t i = 0; i < samples; ++i, in += bytes) {
        if (formatTag == 3 && bytes == 4) {
            std::memcpy(&out[i], in, 4);
        } else if (formatTag == 3) {
            double value = 0;
            std::memcpy(&value, in, 8);
            out[i] = static_cast<float>(value);
        } else if (bytes == 1) {
            out[i] = static_cast<float>(static_cast<int>(in[0]) - 128) * (1.0f / 128.0f);
        } else {
            out[i] = static_cast<float>(TopAligned(in, bytes)) * (1.0f / 2147483648.0f);
        }
    }
}

}  // namespace simhost
