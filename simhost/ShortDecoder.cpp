/*
 * A streaming decoder of mono 16-bit PCM at 44100 Hz whose length promises more bytes than its
 * reads deliver: it counts promisedBytes, rounded down to even, as frames, but reads stop after
 * deliveredBytes of Pattern bytes. A promise of 11 bytes gives 10, or 5 frames.
 */
#include "simhost/ShortDecoder.h"

#include <algorithm>

namespace simhost {

ShortDecoder::ShortDecoder(uint32_t promisedBytes, uint32_t deliveredBytes, DecodeReads reads)
    : StreamDecoder(DecodeMode::kStreaming, reads),
      promised_(promisedBytes & ~1u),
      delivered_(std::min(deliveredBytes, promised_)) {}

bool ShortDecoder::OpenSource(MemoryStream&) {
    streamFormat = {1, 1, 44100, 88200, 2, 16, 0};
    position_ = 0;
    return true;
}

bool ShortDecoder::CountSourceFrames(uint64_t& frames) {
    frames = promised_ / 2;
    return true;
}

bool ShortDecoder::RewindSource() {
    position_ = 0;
    return true;
}

uint32_t ShortDecoder::ReadSourceBytes(uint8_t* buffer, uint32_t size) {
    // Reads end at the delivered bytes and give 0 once they are reached, though the promised
    // length is longer.
    const uint32_t count = std::min(size, delivered_ - position_);
    for (uint32_t i = 0; i < count; ++i) buffer[i] = Pattern(position_ + i);
    position_ += count;
    return count;
}

}  // namespace simhost
