/*
 * Probes a source's decoded length through a host decoder and throws a ToolError when the source
 * lasts too long or decodes to too many bytes, or when a planned render is too long. A source
 * whose length cannot be probed passes unchecked.
 */
#include "tools/SoundLimits.h"

#include <string>

#include "tools/OpenedDecoder.h"
#include "tools/TextFormat.h"
#include "tools/ToolError.h"

namespace play {

std::optional<SourceLength> ProbeSourceLength(const SoundFile& file) {
    const OpenedDecoder decoder(file);
    if (!decoder.Opened()) return std::nullopt;
    const tornello::HostFormatRecord& f = decoder.Format();
    // A zero rate or block size would divide by zero, so the length counts as unknown.
    if (f.sampleRate == 0 || f.blockAlign == 0) return std::nullopt;
    const uint64_t bytes = decoder.DataSize();
    // Whole frames only: 176400 bytes with a block of 4 at 44100 Hz give 44100 frames, 1 s.
    const double frames = static_cast<double>(bytes / f.blockAlign);
    return SourceLength{frames / f.sampleRate, bytes};
}

void CheckSourceBounds(const SoundFile& file) {
    const std::optional<SourceLength> length = ProbeSourceLength(file);
    if (!length) return;
    if (length->seconds > kMaxSourceSeconds) {
        throw ToolError(Format("%s lasts %.0f s as its decoder reads it; a source may last at "
                               "most %.0f s (is its sample rate right?)",
                               file.path.c_str(), length->seconds, kMaxSourceSeconds));
    }
    if (length->decodedBytes > kMaxSourceDecodedBytes) {
        throw ToolError(Format("%s decodes to %.0f MiB of PCM; a source may decode to at most "
                               "%.0f MiB",
                               file.path.c_str(), length->decodedBytes / 1048576.0,
                               kMaxSourceDecodedBytes / 1048576.0));
    }
}

void CheckRenderBound(double plannedSeconds, const char* how) {
    // A plan exactly at the limit passes.
    if (plannedSeconds <= kMaxRenderSeconds) return;
    throw ToolError(Format("%s would render %.0f s; a render lasts at most %.0f s (--seconds "
                           "renders less)",
                           how, plannedSeconds, kMaxRenderSeconds));
}

}  // namespace play
