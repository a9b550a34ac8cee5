/*
 * Decodes little-endian byte pairs into signed samples and keeps whole frames only: 2 channels and
 * 10 bytes give 10 / 4 * 2 = 4 samples, and the last two bytes are dropped.
 */
#include "tools/sound/Pcm16.h"

namespace play {

Pcm16 Pcm16FromBytes(std::span<const uint8_t> bytes, uint16_t channels, uint32_t rate) {
    Pcm16 pcm{channels, rate, {}};
    if (channels == 0) return pcm;
    const size_t frameBytes = size_t{2} * channels;
    const size_t count = bytes.size() / frameBytes * channels;
    pcm.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        pcm.samples[i] = static_cast<int16_t>(value);
    }
    return pcm;
}

}  // namespace play
