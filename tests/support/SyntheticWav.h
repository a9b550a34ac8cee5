// WAV images of 16-bit PCM made up by tests: given samples, or noise that
// shows any byte out of place. Header-only, so that both test builds and
// the native-only tests share it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LittleEndian.h"
#include "simhost/WavFileBytes.h"

namespace testsupport {

// A WAV file of 16-bit PCM, channels interleaved, with a 16-byte format
// chunk and nothing after its data; with `commentBeforeData`, a comment
// chunk before the data (RewrittenPcmWav).
inline std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate,
                                   const std::vector<int16_t>& samples,
                                   bool commentBeforeData = false) {
    std::vector<uint8_t> pcm(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        tornello::PutLe16(&pcm[2 * i], static_cast<uint16_t>(samples[i]));
    }
    simhost::WavShape shape;
    shape.channels = channels;
    shape.sampleRate = rate;
    shape.commentBeforeData = commentBeforeData;
    return simhost::WavFileBytes(shape, pcm);
}

// The same PCM as some editors write it, with a comment chunk before the
// data whose text holds the bytes "data": an image the module does not take
// as it is, but rewrites through the host's decoder (layout B).
inline std::vector<uint8_t> RewrittenPcmWav(uint16_t channels, uint32_t rate,
                                            const std::vector<int16_t>& samples) {
    return PcmWav(channels, rate, samples, true);
}

// `dataBytes` bytes of 16-bit samples of a pseudo-random sequence picked by
// `seed`: no two places of one sound, nor of two sounds with different
// seeds, look alike, so a byte out of place shows.
inline std::vector<int16_t> NoiseSamples(uint32_t dataBytes, uint32_t seed) {
    std::vector<int16_t> samples(dataBytes / 2);
    uint32_t state = seed * 2654435761u + 1;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 16);
    }
    return samples;
}

// That noise as a mono 44100 Hz WAV.
inline std::vector<uint8_t> NoiseWav(uint32_t dataBytes, uint32_t seed) {
    return PcmWav(1, 44100, NoiseSamples(dataBytes, seed));
}

// That noise in an image the module rewrites (RewrittenPcmWav).
inline std::vector<uint8_t> RewrittenNoiseWav(uint32_t dataBytes, uint32_t seed) {
    return RewrittenPcmWav(1, 44100, NoiseSamples(dataBytes, seed));
}

}  // namespace testsupport
