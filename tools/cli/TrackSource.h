// A file the command line plays or searches: read whole, probed once by the
// host's decoder for its type, and checked against the tool's bounds before
// the module, the tag reading or the loop search decodes it.
#pragma once

#include <optional>
#include <string>

#include "tools/sound/SoundFile.h"
#include "tools/sound/SourceFormats.h"

namespace play {

struct TrackSource {
    SoundFile file;
    std::optional<PcmFormat> format;  // as the host's decoder reads it
};

// Throws Failure when the file cannot be read or lies beyond the bounds.
TrackSource ReadTrackSource(const std::string& path);

}  // namespace play
