/*
 * Builds 16-bit PCM WAV images with a fixed header (a 16-byte "fmt " chunk straight after "WAVE",
 * then "data"), and finds the PCM inside an existing image. NewWavImage sizes the image and writes
 * only the header; BuildWavImage then fills the data from a span.
 */
#include "wav/WavImage.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/LittleEndian.h"

namespace tornello {

namespace {

void WriteHeaderA(uint8_t* header, size_t dataSize, uint32_t channels, uint32_t rate) {
    const uint16_t channelCount = static_cast<uint16_t>(channels);
    // Example: two channels at 44100 Hz give blockAlign 4 and byteRate 176400.
    const uint16_t blockAlign = static_cast<uint16_t>(2u * channelCount);
    const uint32_t byteRate = static_cast<uint32_t>(blockAlign) * rate;
    std::memcpy(header + 0, "RIFF", 4);
    PutLe32(header + 4, static_cast<uint32_t>(36 + dataSize));
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, channelCount);
    PutLe32(header + 24, rate);
    PutLe32(header + 28, byteRate);
    PutLe16(header + 32, blockAlign);
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, static_cast<uint32_t>(dataSize));
}

}  // namespace

WavImage NewWavImage(size_t dataSize, uint32_t channels, uint32_t rate) {
    // A run this long cannot exist beside its image; the check also tells
    // the compiler that the image is never shorter than its header.
    if (dataSize > SIZE_MAX - kWavHeaderSizeA) throw std::length_error("NewWavImage");
    // Every byte is written: the header here, the samples by the caller.
    WavImage image(kWavHeaderSizeA + dataSize);
    WriteHeaderA(image.data(), dataSize, channels, rate);
    return image;
}

WavImage BuildWavImage(std::span<const uint8_t> samples, uint32_t channels, uint32_t rate) {
    // An odd trailing byte is dropped so that only whole 16-bit samples are kept: 5 bytes give 4.
    const size_t dataSize = samples.size() & ~size_t{1};
    WavImage image = NewWavImage(dataSize, channels, rate);
    if (dataSize != 0) std::memcpy(image.data() + kWavHeaderSizeA, samples.data(), dataSize);
    return image;
}

bool FindWavData(const uint8_t* image, uint32_t length, uint32_t& dataOffset, uint32_t& dataSize) {
    if (image == nullptr || length < 8 || std::memcmp(image, "RIFF", 4) != 0) return false;
    // A plain byte scan, not a chunk walk: the first four bytes reading "data" win, wherever they
    // stand.
    for (uint32_t p = 0; p <= length - 8; ++p) {
        if (std::memcmp(image + p, "data", 4) != 0) continue;
        const uint32_t offset = p + 8;
        const uint32_t stored = GetLe32(image + p + 4);
        const uint32_t present = length - offset;
        dataOffset = offset;
        // The declared size is cut to the bytes present: "data" at 36 in a 100-byte image
        // declaring 1000 gives offset 44 and size 56.
        dataSize = stored < present ? stored : present;
        return true;
    }
    return false;
}

}  // namespace tornello
