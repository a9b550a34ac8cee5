#include "simhost/PcmToFloat.h"

#include <cstring>

namespace simhost {
namespace {

// A little-endian signed integer of `bytes` bytes, placed in the top bytes
// of an int32 (as libsndfile widens 24-bit samples).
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
    // One loop for each encoding: the converting read passes every sample
    // of a long source through here.
    if (formatTag == 3 && bitsPerSample == 32) {
        std::memcpy(out, in, samples * 4);
    } else if (formatTag == 3) {
        for (size_t i = 0; i < samples; ++i) {
            double value = 0;
            std::memcpy(&value, in + 8 * i, 8);
            out[i] = static_cast<float>(value);
        }
    } else if (bitsPerSample == 8) {
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<float>(static_cast<int>(in[i]) - 128) * (1.0f / 128.0f);
        }
    } else if (bitsPerSample == 16) {
        for (size_t i = 0; i < samples; ++i) {
            int16_t value = 0;  // little-endian, as the host
            std::memcpy(&value, in + 2 * i, 2);
            out[i] = static_cast<float>(value) * (1.0f / 32768.0f);
        }
    } else {
        const int bytes = bitsPerSample / 8;
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<float>(TopAligned(in + bytes * i, bytes)) * (1.0f / 2147483648.0f);
        }
    }
}

}  // namespace simhost
