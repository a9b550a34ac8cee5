// How much each read of the simulated host's decoders delivers. A real
// host's decoder may give less than a read asks for and leave the rest to
// the next reads; the module must be right whether it gets everything at
// once or piece by piece, so a registry is built with one of these and
// tests run each. Both deliver the same byte sequence: only the split into
// reads differs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace simhost {

enum class DecodeReads {
    // A read delivers all it asks for; less only at the end of the PCM.
    kWhole,
    // A read delivers about a third of what it asks for and at most
    // kShortReadCap bytes, in whole frames; nothing only at the end.
    kShort,
};

inline constexpr DecodeReads kDefaultDecodeReads = DecodeReads::kWhole;

// The most bytes a short read delivers.
inline constexpr uint32_t kShortReadCap = 4096;

// The bytes a read of `size` may deliver, in frames of `frameBytes`: all of
// them for whole reads; for short reads a third of them, at most
// kShortReadCap, rounded down to whole frames but at least one frame (or
// `size` when it is less than a frame, which a whole read gives too).
constexpr uint32_t ReadAllowance(DecodeReads reads, uint32_t size, uint32_t frameBytes) {
    if (reads == DecodeReads::kWhole || frameBytes == 0) return size;
    const uint32_t third = std::min(size / 3, kShortReadCap);
    const uint32_t frames = std::max<uint32_t>(third / frameBytes, 1);
    return std::min(size, frames * frameBytes);
}

// "whole" or "short".
constexpr std::string_view DecodeReadsName(DecodeReads reads) {
    return reads == DecodeReads::kWhole ? "whole" : "short";
}

// The reads of that name, or nothing.
constexpr std::optional<DecodeReads> DecodeReadsNamed(std::string_view name) {
    if (name == DecodeReadsName(DecodeReads::kWhole)) return DecodeReads::kWhole;
    if (name == DecodeReadsName(DecodeReads::kShort)) return DecodeReads::kShort;
    return std::nullopt;
}

}  // namespace simhost
