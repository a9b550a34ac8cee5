/*
 * Builds interleaved 16-bit test signals: sines that write one value to every channel of a frame,
 * seeded noise that draws each sample separately so runs repeat exactly, concatenation, slicing by
 * frames and little-endian serialisation to bytes.
 */
#include "tools/tests/Signals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace play::signals {
namespace {

int16_t Clip(double value) {
    // Rounds to the nearest integer before clamping, so values beyond the 16-bit range saturate
    // instead of wrapping.
    return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

}  // namespace

Pcm16 Sine(uint32_t rate, uint16_t channels, uint64_t frames, double hz, double phase,
           double amplitude) {
    Pcm16 pcm{channels, rate, {}};
    for (uint64_t n = 0; n < frames; ++n) {
        // phase is the phase at frame 0; with hz 0 every frame holds amplitude * sin(phase), which
        // the tests use for a constant step.
        const double value = amplitude * std::sin(phase + 2 * M_PI * hz * double(n) / rate);
        for (uint16_t c = 0; c < channels; ++c) pcm.samples.push_back(Clip(value));
    }
    return pcm;
}

Pcm16 Noise(uint32_t rate, uint16_t channels, uint64_t frames, double amplitude, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    Pcm16 pcm{channels, rate, {}};
    for (uint64_t i = 0; i < frames * channels; ++i) pcm.samples.push_back(Clip(uniform(random)));
    return pcm;
}

Pcm16 Joined(const Pcm16& first, const Pcm16& second) {
    // The result keeps first's channels and rate; second's are not compared.
    Pcm16 pcm = first;
    pcm.samples.insert(pcm.samples.end(), second.samples.begin(), second.samples.end());
    return pcm;
}

Pcm16 Slice(const Pcm16& pcm, uint64_t from, uint64_t to) {
    Pcm16 slice{pcm.channels, pcm.rate, {}};
    // from and to count frames, so they are scaled by channels to index samples; to must not pass
    // the track's frame count.
    slice.samples.assign(pcm.samples.begin() + static_cast<std::ptrdiff_t>(from * pcm.channels),
                         pcm.samples.begin() + static_cast<std::ptrdiff_t>(to * pcm.channels));
    return slice;
}

}  // namespace play::signals

namespace play::signals {

std::vector<uint8_t> Bytes(const Pcm16& pcm) {
    std::vector<uint8_t> bytes;
    for (int16_t sample : pcm.samples) {
        const auto value = static_cast<uint16_t>(sample);
        // Low byte first: 0x1234 gives 0x34 then 0x12, and -1 becomes 0xff 0xff through the cast
        // to uint16_t.
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

}  // namespace play::signals
