#include "simhost/ShortDecoder.h"

#include <algorithm>

namespace simhost {

ShortDecoder::ShortDecoder(uint32_t promisedBytes, uint32_t deliveredBytes)
    : promised_(promisedBytes & ~1u), delivered_(std::min(deliveredBytes, promised_)) {}

bool ShortDecoder::OpenSource(MemoryStream&, uint64_t& frames) {
    streamFormat = {1, 1, 44100, 88200, 2, 16, 0};
    frames = promised_ / 2;
    position_ = 0;
    return true;
}

bool ShortDecoder::RewindSource() {
    position_ = 0;
    return true;
}

uint32_t ShortDecoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    const uint32_t count = std::min(size, delivered_ - position_);
    for (uint32_t i = 0; i < count; ++i) buffer[i] = Pattern(position_ + i);
    position_ += count;
    return count;
}

size_t ShortDecoder::ReadSourceFloats(float* buffer, size_t frames) {
    const size_t count = std::min<size_t>(frames, (delivered_ - position_) / 2);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t at = position_ + 2 * static_cast<uint32_t>(i);
        const int16_t value = static_cast<int16_t>(Pattern(at) | (Pattern(at + 1) << 8));
        buffer[i] = static_cast<float>(value) / 32768.0f;
    }
    position_ += static_cast<uint32_t>(count) * 2;
    return count;
}

}  // namespace simhost
