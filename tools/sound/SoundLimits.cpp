/*
 * Turns a source's probe figures and a planned render length into a Failure that prints them
 * against the limits; a source with no probe passes.
 */
#include "tools/sound/SoundLimits.h"

#include "tools/sound/TextFormat.h"
#include "tools/sound/Failure.h"

namespace play {

void CheckSourceBounds(const std::string& path, const std::optional<SourceProbe>& probe) {
    if (!probe) return;
    if (probe->seconds > kMaxSourceSeconds) {
        throw Failure(Format("%s lasts %.0f s as its decoder reads it; a source may last at "
                               "most %.0f s (is its sample rate right?)",
                               path.c_str(), probe->seconds, kMaxSourceSeconds));
    }
    if (probe->decodedBytes > kMaxSourceDecodedBytes) {
        // Byte counts print in MiB, so the 1 << 30 limit shows as 1024.
        throw Failure(Format("%s decodes to %.0f MiB of PCM; a source may decode to at most "
                               "%.0f MiB",
                               path.c_str(), probe->decodedBytes / 1048576.0,
                               kMaxSourceDecodedBytes / 1048576.0));
    }
}

void CheckRenderBound(double plannedSeconds, const char* how) {
    // A plan of exactly kMaxRenderSeconds passes; only a longer one fails.
    if (plannedSeconds <= kMaxRenderSeconds) return;
    throw Failure(Format("%s would render %.0f s; a render lasts at most %.0f s (--seconds "
                           "renders less)",
                           how, plannedSeconds, kMaxRenderSeconds));
}

}  // namespace play
