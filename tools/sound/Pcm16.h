// Sound as the tool's analyses read it: interleaved signed 16-bit samples
// with their channel count and rate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace play {

struct Pcm16 {
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // frame after frame, channel after channel

    uint64_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    int16_t At(uint64_t frame, uint16_t channel) const {
        return samples[static_cast<size_t>(frame * channels + channel)];
    }
    double Seconds(uint64_t frames) const { return rate == 0 ? 0.0 : double(frames) / rate; }
};

// Little-endian 16-bit PCM bytes as frames; a partial last frame is dropped.
Pcm16 Pcm16FromBytes(std::span<const uint8_t> bytes, uint16_t channels, uint32_t rate);

}  // namespace play
