// Small PCM WAV images for tests of the simulated host's player: any rate
// and channel count, 16-bit, with bytes that differ from their neighbours
// so that a misplaced byte shows.
#pragma once

#include <cstdint>
#include <vector>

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

inline std::vector<uint8_t> PcmWav(const PcmWavShape& shape) {
    const uint32_t blockAlign = 2u * shape.channels;
    const uint32_t dataSize = shape.frames * blockAlign;
    const uint32_t listSize = shape.listBeforeData ? 14 : 0;
    const uint32_t headerSize = 12 + 8 + shape.fmtSize + listSize + 8;
    std::vector<uint8_t> image(headerSize + dataSize, 0);
    size_t at = 0;
    auto text = [&image, &at](const char* four) {
        for (int i = 0; i < 4; ++i) image[at++] = static_cast<uint8_t>(four[i]);
    };
    auto le = [&image, &at](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) image[at++] = static_cast<uint8_t>(value >> (8 * i));
    };
    text("RIFF");
    le(static_cast<uint32_t>(image.size() - 8), 4);
    text("WAVE");
    text("fmt ");
    le(shape.fmtSize, 4);
    le(1, 2);
    le(shape.channels, 2);
    le(shape.rate, 4);
    le(shape.rate * blockAlign, 4);
    le(blockAlign, 2);
    le(16, 2);
    at += shape.fmtSize - 16;  // zero extension bytes
    if (shape.listBeforeData) {
        text("LIST");
        le(5, 4);
        text("INFO");
        image[at] = 'x';
        at += 2;  // the byte and its pad
    }
    text("data");
    le(dataSize, 4);
    for (uint32_t i = 0; i < dataSize; ++i) image[at + i] = PcmByte(i, shape.seed);
    return image;
}

// The PCM bytes that PcmWav writes for `shape`.
inline std::vector<uint8_t> PcmOf(const PcmWavShape& shape) {
    std::vector<uint8_t> pcm(shape.frames * 2u * shape.channels);
    for (uint32_t i = 0; i < pcm.size(); ++i) pcm[i] = PcmByte(i, shape.seed);
    return pcm;
}

}  // namespace fixtures
