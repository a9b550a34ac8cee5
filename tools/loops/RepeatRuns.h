// The first, coarse half of the loop search: for every lag, in spectral
// frames, the longest stretch of the sound that sounds again that lag
// later, and the few lags whose stretches would replay the most of a loop
// of that length. The waveform then decides (tools/WaveformRepeat.h).
#pragma once

#include <cstddef>
#include <vector>

#include "tools/loops/SpectralFrames.h"
#include "tools/loops/StepProgress.h"

namespace play {

struct RepeatRun {
    size_t lag = 0;    // spectral frames
    size_t first = 0;  // frames t in [first, end) resemble frames t + lag
    size_t end = 0;

    size_t Length() const { return end - first; }
};

// Two frames resemble each other where their cosine, averaged over
// kResemblanceSeconds, is at least kResemblance: the same music played
// again stays above it, even through a lossy codec, unrelated sound and
// noise near 0. Bars that share only their drums and hi-hats reach 0.6 to
// 0.8: a lower bar would let such lags crowd the loop out of the few that
// the waveform checks.
inline constexpr double kResemblance = 0.85;
inline constexpr double kResemblanceSeconds = 0.5;

struct RepeatRuns {
    // Runs that replay the most of a loop of their lag, best first.
    std::vector<RepeatRun> replaying;
    // Runs whose later copy goes on to the sound's end, longest first: what
    // leads into the end sounds as what leads into a point a lag earlier,
    // where a loop heard only once, ending at the sound's end, would start.
    std::vector<RepeatRun> toTheEnd;
};

// Lags from `shortestLag` up to where a run of `shortestRun` (or of
// `shortestLead`, for a run to the end) still fits; of lags within two
// frames of each other only the best counts. At most `most` runs of each
// kind: of at least `shortestRun` frames, the one that replays the most of
// its lag first (the longer run of equals first); of at least
// `shortestLead` frames to the end, the longest first.
RepeatRuns FindRepeatRuns(const SpectralFrames& frames, size_t shortestLag, size_t shortestRun,
                          size_t shortestLead, size_t most, const StepProgress& progress);

}  // namespace play
