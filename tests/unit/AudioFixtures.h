// Small sound images made in code for the tests: WAV files of any common
// encoding, Ogg Vorbis and MP3, all of sine tones whose ideal values the
// tests can compute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fixtures {

// Interleaved frames of full scale 1.0: on channel c a sine of `hz` with
// amplitude amplitudes[c].
std::vector<float> Sine(uint32_t rate, uint32_t frames, double hz,
                        const std::vector<double>& amplitudes);

// Rounded to nearest and clipped, as 16-bit PCM.
int16_t ToInt16(float value);

struct WavFormat {
    uint16_t formatTag;  // 1 PCM, 3 float
    uint16_t bits;       // 8 (unsigned), 16, 24 or 32
    uint16_t channels;
    uint32_t rate;
};

// A WAV file of `frames` (interleaved, format.channels per frame) with a
// 16-byte format chunk.
std::vector<uint8_t> EncodeWav(const WavFormat& format, const std::vector<float>& frames);

// Ogg Vorbis (libvorbisenc) and MP3 (LAME through libsndfile) files.
std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<float>& frames);
std::vector<uint8_t> EncodeMp3(uint16_t channels, uint32_t rate, const std::vector<float>& frames);

// Little-endian fields of an image (of any allocator); out of range throws.
uint16_t Le16(std::span<const uint8_t> bytes, size_t at);
uint32_t Le32(std::span<const uint8_t> bytes, size_t at);

}  // namespace fixtures
