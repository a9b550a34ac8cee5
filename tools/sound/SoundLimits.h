// How far tornello-play agrees to go, so that a mistyped number or an odd
// file ends at once with the reason instead of rendering or decoding for
// minutes into gigabytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/sound/SourceFormats.h"

namespace play {

// The longest render: an hour of sound, however it is asked for.
inline constexpr double kMaxRenderSeconds = 3600;
// The longest source, and the most PCM that one source may decode to in
// its own format. The module converts each source whole, in memory.
inline constexpr double kMaxSourceSeconds = 3600;
inline constexpr uint64_t kMaxSourceDecodedBytes = uint64_t{1} << 30;

// Throws Failure, with the figures, when the source at `path`, as its
// decoder read it, lasts longer than kMaxSourceSeconds or decodes to more
// than kMaxSourceDecodedBytes. A source that no decoder opens passes: the
// module says what it makes of it.
void CheckSourceBounds(const std::string& path, const std::optional<SourceProbe>& probe);

// Throws Failure when a render of `plannedSeconds` is longer than
// kMaxRenderSeconds; `how` says what asked for it ("--loops 9 plays").
void CheckRenderBound(double plannedSeconds, const char* how);

}  // namespace play
