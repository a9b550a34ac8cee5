// Whether the converter behind the simulated host's converting read keeps
// its state from one read to the next. A real host's converter may start
// afresh at every call (a resampler that forgets what it had buffered puts
// a seam at every read); the module must be right under both, so tests run
// each. The setting is the process's: the decoders made after a change
// take it.
#pragma once

#include <optional>
#include <string_view>

namespace simhost {

enum class DecodeConverter {
    // One converter from the first converting read to the last: reads of
    // any sizes give the bytes of one read.
    kCarried,
    // A new converter at every converting read, from where the stream-format
    // PCM stands: what the previous one had taken in but not delivered is
    // lost, and a resampler begins again without its history. Only one read
    // of the whole size gives the exact conversion.
    kFresh,
};

// The setting of the decoders made from now on; kCarried until changed.
void SetDecodeConverter(DecodeConverter converter);
DecodeConverter CurrentDecodeConverter();

// "carried" or "fresh".
constexpr std::string_view DecodeConverterName(DecodeConverter converter) {
    return converter == DecodeConverter::kCarried ? "carried" : "fresh";
}

// The setting of that name, or nothing.
constexpr std::optional<DecodeConverter> DecodeConverterNamed(std::string_view name) {
    if (name == DecodeConverterName(DecodeConverter::kCarried)) return DecodeConverter::kCarried;
    if (name == DecodeConverterName(DecodeConverter::kFresh)) return DecodeConverter::kFresh;
    return std::nullopt;
}

}  // namespace simhost
