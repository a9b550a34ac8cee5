// What the listener gets against what went in: each source's format as the
// host's decoder reads it, the format each has in the bank once the module
// has converted it, and the format of the merged sample that is heard, so
// that an author sees when music was downmixed or resampled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sound/SoundFile.h"

namespace play {

struct PcmFormat {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    bool floating = false;
    bool operator==(const PcmFormat&) const = default;
};

// "48000 Hz 2 ch 16-bit".
std::string DescribeFormat(const PcmFormat& format);

// What the simulated host's decoder for the file's type reads of it: the
// stream format and the length. One decoder opened once gives both (an MP3
// decoder decodes the whole file when it opens).
struct SourceProbe {
    PcmFormat format;
    double seconds = 0;
    uint64_t decodedBytes = 0;  // PCM in the stream's own format
};

// None when the decoder cannot open the file or reports no format.
std::optional<SourceProbe> ProbeSource(const SoundFile& file);

// The stream format alone.
std::optional<PcmFormat> ProbeSourceFormat(const SoundFile& file);

struct SourceFormats {
    struct Source {
        std::string role;                // "intro", "loop", or "" for one tagged file
        SoundType type = SoundType::kWav;
        std::optional<PcmFormat> input;  // as the host's decoder reads the file
        PcmFormat inBank;                // once the module has converted it
    };
    std::vector<Source> sources;
    PcmFormat heard;                     // the merged sample's format
};

// "input: ...\nheard: ...\n".
std::string SourceFormatsText(const SourceFormats& formats);

// How `from` became `to`, in words: "as it was", or "downmixed from 2 ch,
// resampled from 48000 Hz".
std::string DescribeChange(const PcmFormat& from, const PcmFormat& to);

}  // namespace play
