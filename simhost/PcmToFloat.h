// Stream-format PCM as floats of full scale 1.0, for the converting read:
// it converts the same bytes that the plain read delivers. The scale of
// each encoding is the one libsndfile reads it with (a sample over 2^(bits
// - 1), 8-bit unsigned around 128), so that a WAV converts as it did when
// libsndfile gave the floats itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace simhost {

// True for the encodings PcmToFloat reads: PCM (tag 1) of 8 (unsigned),
// 16, 24 or 32 bits, and float (tag 3) of 32 or 64 bits, little-endian.
bool FloatReadable(uint16_t formatTag, uint16_t bitsPerSample);

// Converts `samples` samples (not frames) from `in` to `out`.
void PcmToFloat(const uint8_t* in, size_t samples, uint16_t formatTag, uint16_t bitsPerSample,
                float* out);

}  // namespace simhost
