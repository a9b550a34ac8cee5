// Fuzz target of the WAV locator: whatever the bytes, FindWavData reads
// nothing outside them, and on success reports a "data" id with the PCM
// range inside the image; an image built by BuildWavImage is found at 44.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "wav/WavImage.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    // A copy of exactly `length` bytes, so that a read past it is caught
    // by the sanitizers.
    uint8_t* image = static_cast<uint8_t*>(std::calloc(length == 0 ? 1 : length, 1));
    if (length != 0) std::memcpy(image, data, length);

    uint32_t offset = 0xDEAD, dataSize = 0xBEEF;
    if (tornello::FindWavData(image, length, offset, dataSize)) {
        Check(length >= 8 && std::memcmp(image, "RIFF", 4) == 0);
        Check(offset >= 8 && offset <= length);
        Check(std::memcmp(image + offset - 8, "data", 4) == 0);
        Check(dataSize <= length - offset);
    } else {
        Check(offset == 0xDEAD && dataSize == 0xBEEF);
    }

    const tornello::WavImage built =
        tornello::BuildWavImage(std::span<const uint8_t>(image, length), 2, 44100);
    uint32_t builtOffset = 0, builtSize = 0;
    Check(tornello::FindWavData(built.data(), static_cast<uint32_t>(built.size()), builtOffset,
                                builtSize));
    Check(builtOffset == 44 && builtSize == (length & ~1u));
    std::free(image);
    return 0;
}
