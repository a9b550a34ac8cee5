/*
 * Serializes a Pcm16 as a WAV with the canonical 44-byte header, writing every field little-endian
 * through Put, followed by the samples.
 */
#include "tools/page/WavBytes.h"

#include <cstring>

namespace play {
namespace {

// Writes `value` little-endian into `bytes` bytes at `at`.
void Put(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> WavBytes(const Pcm16& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint32_t frameBytes = sound.channels * 2u;
    std::vector<uint8_t> wav(44 + size_t{dataBytes});
    uint8_t* const h = wav.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts all bytes after the first 8: the remaining 36 header bytes plus the
    // data. For example, 1000 stereo frames give 4000 data bytes and a RIFF size of 4036.
    Put(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put(h + 16, 16, 4);
    Put(h + 20, 1, 2);  // PCM
    Put(h + 22, sound.channels, 2);
    Put(h + 24, sound.rate, 4);
    // Bytes per second; at 44100 Hz stereo this is 44100 × 4 = 176400.
    Put(h + 28, sound.rate * frameBytes, 4);
    Put(h + 32, frameBytes, 2);
    Put(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    Put(h + 40, dataBytes, 4);
    // The uint16 cast keeps the two's-complement bits, so -1 is stored as FF FF.
    for (size_t i = 0; i < sound.samples.size(); ++i) Put(h + 44 + 2 * i, static_cast<uint16_t>(sound.samples[i]), 2);
    return wav;
}

}  // namespace play
