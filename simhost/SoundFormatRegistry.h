// The host's sound-format registry: format entries at positions 0 to
// count - 1, each with its type name and a way to make its decoder. The
// order is the test's to arrange, so that a registry whose first "wav"
// stands at position 0 can be built as easily as the usual one.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostRuntime.h"
#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
#include "simhost/SimDecoder.h"

namespace simhost {

class SoundFormatRegistry final : public tornello::HostSoundFormatRegistry {
public:
    using Factory = std::function<SimDecoder*()>;
    struct Entry {
        std::u16string typeName;
        Factory create;  // may be empty: the entry makes no decoder
    };

    // Entries named "wav", "ogg" and "mp3" decode with WavDecoder,
    // OggDecoder and Mp3Decoder, all in `mode` and with `reads`; other names
    // make no decoder.
    explicit SoundFormatRegistry(std::initializer_list<std::u16string_view> typeNames,
                                 DecodeMode mode = kDefaultDecodeMode,
                                 DecodeReads reads = kDefaultDecodeReads);
    explicit SoundFormatRegistry(std::vector<Entry> entries);
    ~SoundFormatRegistry() = default;
    SoundFormatRegistry(const SoundFormatRegistry&) = delete;
    SoundFormatRegistry& operator=(const SoundFormatRegistry&) = delete;

    // The usual arrangement: a format without a decoder here at position 0,
    // then "wav", "ogg" and "mp3".
    static std::unique_ptr<SoundFormatRegistry> Standard(DecodeMode mode = kDefaultDecodeMode,
                                                         DecodeReads reads = kDefaultDecodeReads);
    // The decoder of the simulated host for a type name, or an empty factory.
    static Factory DecoderFor(std::u16string_view typeName, DecodeMode mode = kDefaultDecodeMode,
                              DecodeReads reads = kDefaultDecodeReads);

    int32_t FormatCount() override;
    tornello::HostSoundDecoder* CreateDecoder(int32_t position) override;
    const tornello::HostFormatEntry* FormatEntry(int32_t position) override;

    // Calls of FormatCount, for tests of how often the module asks.
    int CountCalls() const { return countCalls_.load(); }

private:
    bool Valid(int32_t position) const;

    std::vector<Entry> entries_;
    std::vector<tornello::HostFormatEntry> records_;  // point into entries_
    std::atomic<int> countCalls_{0};
};

}  // namespace simhost
