// Small PCM WAV images for tests of the simulated host's player: any rate
// and channel count, 16-bit, with bytes that differ from their neighbours
// so that a misplaced byte shows.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/WavFileBytes.h"

namespace fixtures {

// The byte at `index` of the PCM of a fixture made with `seed`.
inline uint8_t PcmByte(uint32_t index, uint8_t seed) {
    return static_cast<uint8_t>(index * 31u + seed);
}

struct PcmWavShape {
    uint32_t rate = 44100;
    uint16_t channels = 1;
    uint32_t frames = 0;
    uint8_t seed = 0;
    uint32_t fmtSize = 16;         // 18 as in the converted images
    bool listBeforeData = false;   // an odd-sized LIST chunk, padded, before "data"
};

// The PCM bytes that PcmWav writes for `shape`.
inline std::vector<uint8_t> PcmOf(const PcmWavShape& shape) {
    std::vector<uint8_t> pcm(shape.frames * 2u * shape.channels);
    for (uint32_t i = 0; i < pcm.size(); ++i) pcm[i] = PcmByte(i, shape.seed);
    return pcm;
}

inline std::vector<uint8_t> PcmWav(const PcmWavShape& shape) {
    simhost::WavShape wav;
    wav.channels = shape.channels;
    wav.sampleRate = shape.rate;
    wav.formatSize = shape.fmtSize;
    wav.listBeforeData = shape.listBeforeData;
    return simhost::WavFileBytes(wav, PcmOf(shape));
}

}  // namespace fixtures
