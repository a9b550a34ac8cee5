// The stream a listener should hear, sample by sample: the intro once, then
// the loop again and again, read as 16-bit samples of the heard format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace play {

class IdealSamples {
public:
    IdealSamples(std::span<const uint8_t> intro, std::span<const uint8_t> loop, uint16_t channels)
        : intro_(intro), loop_(loop), channels_(channels) {}

    // None past the intro when the loop is empty.
    std::optional<int16_t> At(uint64_t frame, uint16_t channel) const {
        const uint64_t at = (frame * channels_ + channel) * 2;
        const auto low = Byte(at), high = Byte(at + 1);
        if (!low || !high) return std::nullopt;
        return static_cast<int16_t>(static_cast<uint16_t>(*low | *high << 8));
    }

private:
    std::optional<uint8_t> Byte(uint64_t at) const {
        if (at < intro_.size()) return intro_[at];
        if (loop_.empty()) return std::nullopt;
        return loop_[(at - intro_.size()) % loop_.size()];
    }

    std::span<const uint8_t> intro_, loop_;
    uint16_t channels_;
};

}  // namespace play
