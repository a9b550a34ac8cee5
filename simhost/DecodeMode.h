// When the simulated host's decoders decode. A real host's decoder may
// decode the whole source when it is opened or decode as it is read; the
// module must be right under both, so a registry is built with one of them
// and tests run each.
#pragma once

#include <optional>
#include <string_view>

namespace simhost {

enum class DecodeMode {
    // Open decodes the whole source into memory and lets the library go:
    // Open costs the whole decode, the reads only copy, and GetDataSize is
    // the size actually decoded. The memory stream is not read after Open.
    kAtOpen,
    // Open reads only what gives the format and the length; each read
    // decodes what it is asked for, chunk by chunk, reading the memory
    // stream as it goes, with one chunk of PCM held beyond the caller's
    // buffer. GetDataSize is the length the source announces.
    kStreaming,
};

// WAV and Ogg Vorbis read on demand through their libraries, so a host
// that streams is the usual arrangement.
inline constexpr DecodeMode kDefaultDecodeMode = DecodeMode::kStreaming;

// "at-open" or "streaming".
constexpr std::string_view DecodeModeName(DecodeMode mode) {
    return mode == DecodeMode::kAtOpen ? "at-open" : "streaming";
}

// The mode of that name, or nothing.
constexpr std::optional<DecodeMode> DecodeModeNamed(std::string_view name) {
    if (name == DecodeModeName(DecodeMode::kAtOpen)) return DecodeMode::kAtOpen;
    if (name == DecodeModeName(DecodeMode::kStreaming)) return DecodeMode::kStreaming;
    return std::nullopt;
}

}  // namespace simhost
