// A small PCM WAV image for scenarios: 16-bit mono at 44100 Hz, with a
// recognisable ramp as its samples.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace scenarios {

inline std::vector<uint8_t> RampWav(uint32_t dataBytes, uint8_t seed = 0) {
    std::vector<uint8_t> image(44 + dataBytes);
    auto put32 = [&image](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    auto put16 = [&image](size_t at, uint16_t value) {
        image[at] = static_cast<uint8_t>(value);
        image[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    std::memcpy(&image[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    put32(28, 88200);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&image[36], "data", 4);
    put32(40, dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) image[44 + i] = static_cast<uint8_t>(seed + i);
    return image;
}

}  // namespace scenarios
