// The PCM format that a WAV image declares in its "fmt " chunk.
#pragma once

#include <cstdint>

namespace tornello {

struct WavFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;  // bytes per second
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reads the format of an image that begins with "RIFF" and "WAVE", walking
// its chunks from the first: the first "fmt " chunk of at least 16 bytes
// that lies inside the image gives it. False, with `format` left as it
// was, when there is none.
bool FindWavFormat(const uint8_t* image, uint32_t length, WavFormat& format);

// True when two formats hold PCM whose bytes mean the same: the same
// encoding, channels, frame rate and sample width.
inline bool SamePcmFormat(const WavFormat& a, const WavFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample;
}

}  // namespace tornello

namespace tornello {

// True when a WAV image already holds what a conversion would store as
// its PCM: RIFF "WAVE" whose "fmt " chunk says plain 16-bit PCM (format tag
// 1, two bytes a sample, whole frames), followed by a "data" chunk of whole
// frames that lies inside the image and is the first place where the bytes
// "data" stand, so that the merge finds the same PCM the player plays. Such
// an image is kept as it is.
bool HoldsPlainPcm16(const uint8_t* image, uint32_t length, WavFormat& format);

}  // namespace tornello
