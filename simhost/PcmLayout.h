// Where a RIFF WAVE image keeps its PCM and in which format, read the way a
// host's player reads it: chunk by chunk from the start of the image, the
// "fmt " chunk giving the format and the first "data" chunk the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace simhost {

// How a host turns a time that falls between two milliseconds into whole
// milliseconds.
enum class MsRounding { kDown, kNearest, kUp };

struct PcmLayout {
    uint32_t dataOffset = 0;  // first PCM byte inside the image
    uint32_t dataSize = 0;    // PCM bytes present in the image (a partial last frame included)
    uint16_t channels = 0;
    uint32_t sampleRate = 0;  // frames per second
    uint16_t blockAlign = 0;  // bytes per frame
    uint16_t bitsPerSample = 0;

    // Whole frames in the data chunk; a partial last frame is never played.
    uint64_t Frames() const { return dataSize / blockAlign; }
    // Milliseconds that `frames` frames last, rounded as asked (down unless
    // said otherwise).
    uint64_t FramesToMs(uint64_t frames, MsRounding rounding = MsRounding::kDown) const {
        const uint64_t scaled = frames * 1000;
        switch (rounding) {
            case MsRounding::kNearest: return (scaled + sampleRate / 2) / sampleRate;
            case MsRounding::kUp: return (scaled + sampleRate - 1) / sampleRate;
            case MsRounding::kDown: break;
        }
        return scaled / sampleRate;
    }
};

// The layout of a RIFF WAVE image, or nothing when the image has no "fmt "
// chunk before its "data" chunk, no data chunk, or a format without a
// frame size or a sample rate. The data size is cut to the bytes that the
// image holds.
std::optional<PcmLayout> ReadPcmLayout(const uint8_t* image, size_t length);

}  // namespace simhost
