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
#include "simhost/PcmLayout.h"
#include "simhost/WavFileBytes.h"
#include "tests/support/SyntheticWav.h"

namespace scenarios {

using testsupport::NoiseWav;
using testsupport::PcmWav;
using testsupport::RewrittenNoiseWav;
using testsupport::RewrittenPcmWav;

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

// The image's fields and PCM when it is laid out as the sample conversion
// writes it, or nothing.
using LayoutBImage = simhost::ConvertedWav;

inline std::optional<LayoutBImage> ReadLayoutB(const std::vector<uint8_t>& image) {
    return simhost::ReadConvertedWav(image);
}

// The PCM bytes of a WAV image that PcmWav or RewrittenPcmWav made.
inline std::vector<uint8_t> PcmOfPcmWav(const std::vector<uint8_t>& image) {
    const auto layout = simhost::ReadPcmLayout(image.data(), image.size());
    if (!layout) return {};
    const auto begin = image.begin() + layout->dataOffset;
    return std::vector<uint8_t>(begin, begin + layout->dataSize);
}

// An embedded file of tests/fixtures by name (empty when there is none).
inline std::vector<uint8_t> FixtureFile(std::string_view name) {
    const auto bytes = embedded::File(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace scenarios
