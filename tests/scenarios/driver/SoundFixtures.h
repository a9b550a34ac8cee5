// Sound images for scenarios, made the same way in both test builds: 16-bit
// PCM WAV files of any channel count and rate, and the small Ogg Vorbis and
// MP3 files embedded from tests/fixtures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include "ScenarioFixtures.h"

namespace scenarios {

// A WAV file of 16-bit PCM, channels interleaved, with a 16-byte format
// chunk and nothing after its data.
inline std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate,
                                   const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> image(44 + dataBytes);
    auto put = [&image](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(&image[0], "RIFF", 4);
    put(4, 36 + dataBytes, 4);
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * channels * 2u, 4);
    put(32, channels * 2u, 2);
    put(34, 16, 2);
    std::memcpy(&image[36], "data", 4);
    put(40, dataBytes, 4);
    for (size_t i = 0; i < samples.size(); ++i) put(44 + 2 * i, static_cast<uint16_t>(samples[i]), 2);
    return image;
}

// Mono 44100 Hz WAV whose PCM is `dataBytes` bytes of a pseudo-random
// sequence picked by `seed`: no two places of one file, nor of two files
// with different seeds, look alike, so a byte out of place shows.
inline std::vector<uint8_t> NoiseWav(uint32_t dataBytes, uint32_t seed) {
    std::vector<int16_t> samples(dataBytes / 2);
    uint32_t state = seed * 2654435761u + 1;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 16);
    }
    return PcmWav(1, 44100, samples);
}

// `frames` frames of a sine of `hz` at `rate`, the same on every channel,
// at `amplitude` of full scale.
inline std::vector<int16_t> Sine(uint16_t channels, uint32_t rate, uint32_t frames, double hz,
                                 double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        const double value = amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * f / rate);
        for (uint16_t c = 0; c < channels; ++c) {
            samples.push_back(static_cast<int16_t>(std::lround(value)));
        }
    }
    return samples;
}

// A WAV image of the layout that the sample conversion writes: a 46-byte
// header with an 18-byte format chunk, the PCM, and one trailing zero byte.
struct LayoutBImage {
    uint16_t formatTag, channels;
    uint32_t sampleRate, byteRate;
    uint16_t blockAlign, bitsPerSample, extraSize;
    std::vector<uint8_t> pcm;
};

inline uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// The image's fields and PCM, or nothing when it is not laid out so.
inline std::optional<LayoutBImage> ReadLayoutB(const std::vector<uint8_t>& image) {
    if (image.size() < 47) return std::nullopt;
    const uint32_t dataSize = static_cast<uint32_t>(image.size() - 47);
    if (std::memcmp(image.data(), "RIFF", 4) != 0 ||
        Le(image, 4, 4) != 38 + dataSize + dataSize % 2 ||
        std::memcmp(image.data() + 8, "WAVEfmt ", 8) != 0 || Le(image, 16, 4) != 18 ||
        std::memcmp(image.data() + 38, "data", 4) != 0 || Le(image, 42, 4) != dataSize ||
        image.back() != 0) {
        return std::nullopt;
    }
    return LayoutBImage{static_cast<uint16_t>(Le(image, 20, 2)),
                        static_cast<uint16_t>(Le(image, 22, 2)),
                        Le(image, 24, 4),
                        Le(image, 28, 4),
                        static_cast<uint16_t>(Le(image, 32, 2)),
                        static_cast<uint16_t>(Le(image, 34, 2)),
                        static_cast<uint16_t>(Le(image, 36, 2)),
                        std::vector<uint8_t>(image.begin() + 46, image.end() - 1)};
}

// The PCM bytes of a WAV image that PcmWav made (44-byte header).
inline std::vector<uint8_t> PcmOfPcmWav(const std::vector<uint8_t>& image) {
    return std::vector<uint8_t>(image.begin() + 44, image.end());
}

// An embedded file of tests/fixtures by name (empty when there is none).
inline std::vector<uint8_t> FixtureFile(std::string_view name) {
    const auto bytes = embedded::File(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace scenarios
