// Fuzz target of the WAV format reader: whatever the bytes, FindWavFormat
// reads nothing outside them, leaves the format alone when it finds none,
// and otherwise reports the fields of a "fmt " chunk of at least 16 bytes
// that lies in the image; an image built by BuildWavImage is read back as
// it was built.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/LittleEndian.h"
#include "wav/WavFormat.h"
#include "wav/WavImage.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameFormat(const tornello::WavFormat& a, const tornello::WavFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.sampleRate == b.sampleRate && a.byteRate == b.byteRate &&
           a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

// Whether some "fmt " id at or after offset 12, with a size of at least 16
// and 16 bytes of fields inside the image, holds these fields.
bool SomeFormatChunkHolds(const uint8_t* image, uint32_t length, const tornello::WavFormat& f) {
    for (uint64_t at = 12; at + 24 <= length; ++at) {
        const uint8_t* chunk = image + at;
        if (std::memcmp(chunk, "fmt ", 4) != 0 || tornello::GetLe32(chunk + 4) < 16) continue;
        const uint8_t* fields = chunk + 8;
        const tornello::WavFormat found{tornello::GetLe16(fields), tornello::GetLe16(fields + 2),
                                        tornello::GetLe32(fields + 4), tornello::GetLe32(fields + 8),
                                        tornello::GetLe16(fields + 12), tornello::GetLe16(fields + 14)};
        if (SameFormat(found, f)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    // A copy of exactly `length` bytes, so that a read past it is caught
    // by the sanitizers.
    uint8_t* image = static_cast<uint8_t*>(std::calloc(length == 0 ? 1 : length, 1));
    if (length != 0) std::memcpy(image, data, length);

    const tornello::WavFormat untouched{0xA1A1, 0xB2B2, 0xC3C3C3C3, 0xD4D4D4D4, 0xE5E5, 0xF6F6};
    tornello::WavFormat format = untouched;
    if (tornello::FindWavFormat(image, length, format)) {
        Check(length >= 36 && std::memcmp(image, "RIFF", 4) == 0 &&
              std::memcmp(image + 8, "WAVE", 4) == 0);
        Check(SomeFormatChunkHolds(image, length, format));
    } else {
        Check(SameFormat(format, untouched));
    }
    Check(!tornello::FindWavFormat(nullptr, length, format));

    // The bytes as PCM of a channel count and rate taken from them.
    const uint16_t channels = length > 0 ? static_cast<uint16_t>(1 + image[0] % 8) : 1;
    const uint32_t rate = length > 4 ? tornello::GetLe32(image + 1) : 44100;
    const tornello::WavImage built =
        tornello::BuildWavImage(std::span<const uint8_t>(image, length), channels, rate);
    tornello::WavFormat read;
    Check(tornello::FindWavFormat(built.data(), static_cast<uint32_t>(built.size()), read));
    const uint16_t blockAlign = static_cast<uint16_t>(2 * channels);
    Check(SameFormat(read, {1, channels, rate, blockAlign * rate, blockAlign, 16}));
    std::free(image);
    return 0;
}
