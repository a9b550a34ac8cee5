// Samples in [-1, 1] as the PCM bytes of a WAV file: unsigned 8-bit,
// signed 16, 24 or 32-bit integers (rounded to nearest and clipped), or
// 32-bit IEEE floats. Header-only, so that both test builds share it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace testsupport {

// `value` times `scale`, rounded to nearest and clipped to [low, high].
inline long Quantize(float value, double scale, long low, long high) {
    return std::clamp(std::lrint(static_cast<double>(value) * scale), low, high);
}

inline std::vector<uint8_t> EncodePcm(uint16_t formatTag, uint16_t bits,
                                      std::span<const float> samples) {
    const int sampleBytes = bits / 8;
    std::vector<uint8_t> pcm;
    pcm.reserve(samples.size() * sampleBytes);
    auto put = [&pcm, sampleBytes](uint32_t value) {
        for (int i = 0; i < sampleBytes; ++i) pcm.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    for (float value : samples) {
        if (formatTag == 3) {
            uint32_t word = 0;
            std::memcpy(&word, &value, 4);
            put(word);
        } else if (bits == 8) {
            put(static_cast<uint32_t>(Quantize(value, 128.0, -128, 127) + 128));
        } else {
            const double scale = std::ldexp(1.0, bits - 1);
            const long high = static_cast<long>(scale) - 1;
            put(static_cast<uint32_t>(Quantize(value, scale, -high - 1, high)));
        }
    }
    return pcm;
}

}  // namespace testsupport
