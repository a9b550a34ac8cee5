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

// Lags from `shortestLag` up to where a run of `shortestRun` still fits;
// of lags within two frames of each other only the best counts. At most
// `most` runs of at least `shortestRun` frames, the one that replays the
// most of its lag first (the longer run of equals first).
std::vector<RepeatRun> FindRepeatRuns(const SpectralFrames& frames, size_t shortestLag,
                                      size_t shortestRun, size_t most, const StepProgress& progress);

}  // namespace play
