// A small PCM WAV image for scenarios: 16-bit mono at 44100 Hz, with a
// recognisable ramp as its samples.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/WavFileBytes.h"

namespace scenarios {

inline std::vector<uint8_t> RampWav(uint32_t dataBytes, uint8_t seed = 0) {
    std::vector<uint8_t> pcm(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) pcm[i] = static_cast<uint8_t>(seed + i);
    return simhost::WavFileBytes({}, pcm);
}

}  // namespace scenarios
