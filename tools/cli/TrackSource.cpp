/*
 * Reads a file whole, probes its type once and checks it against the tool's bounds, then returns
 * it with any probed format.
 */
#include "tools/cli/TrackSource.h"

#include <utility>

#include "tools/sound/SoundLimits.h"

namespace play {

TrackSource ReadTrackSource(const std::string& path) {
    SoundFile file = ReadSoundFile(path);
    const std::optional<SourceProbe> probe = ProbeSource(file);
    CheckSourceBounds(file.path, probe);
    std::optional<PcmFormat> format;
    // A file the probe cannot read keeps an empty format.
    if (probe) format = probe->format;
    return {std::move(file), format};
}

}  // namespace play
