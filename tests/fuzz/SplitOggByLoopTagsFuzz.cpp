// Fuzz target of the Ogg loop-tag split: whatever the bytes, the split
// reads nothing outside them and returns either no image or well-formed
// layout A images: the intro and the loop at one channel count and rate, the
// intro a whole number of frames whenever there is a loop, and no loop
// without an intro.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ogg/OggLoopSplit.h"
#include "core/LittleEndian.h"
#include "wav/WavImage.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A layout A image of the given size; returns its data size.
uint32_t CheckLayoutA(const tornello::WavImage& image) {
    Check(image.size() >= tornello::kWavHeaderSizeA);
    const uint8_t* bytes = image.data();
    const uint32_t length = static_cast<uint32_t>(image.size());
    Check(std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0);
    Check(tornello::GetLe32(bytes + 4) == length - 8);
    Check(tornello::GetLe16(bytes + 20) == 1 && tornello::GetLe16(bytes + 34) == 16);
    Check(tornello::GetLe16(bytes + 32) == 2 * tornello::GetLe16(bytes + 22));
    uint32_t offset = 0, dataSize = 0;
    Check(tornello::FindWavData(bytes, length, offset, dataSize));
    Check(offset == tornello::kWavHeaderSizeA && dataSize == length - offset);
    Check(dataSize % 2 == 0);
    return dataSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    // A copy of exactly `length` bytes, so that a read past it is caught
    // by the sanitizers.
    uint8_t* image = static_cast<uint8_t*>(std::malloc(length == 0 ? 1 : length));
    if (length != 0) std::memcpy(image, data, length);

    const tornello::LoopSplitImages images = tornello::SplitOggByLoopTags(image, length);
    if (!images.intro.empty()) CheckLayoutA(images.intro);
    if (!images.loop.empty()) {
        Check(!images.intro.empty());
        const uint32_t introData = CheckLayoutA(images.intro);
        CheckLayoutA(images.loop);
        // Channels, rate and the rest of the format are the same in both.
        Check(std::memcmp(images.intro.data() + 20, images.loop.data() + 20, 16) == 0);
        const uint32_t blockAlign = tornello::GetLe16(images.intro.data() + 32);
        Check(introData != 0 && blockAlign != 0 && introData % blockAlign == 0);
    }
    std::free(image);
    return 0;
}
