// How a join sounds: the step that the waveform takes across the join,
// measured against the signal's own sample-to-sample movement on either
// side, together with a spectral check for a broadband click, and a verdict
// in plain words.
#pragma once

#include <cstdint>

#include "tools/ClickSpectrum.h"
#include "tools/Pcm16.h"

namespace play {

enum class SeamVerdict { kClean, kMayClick, kClicks };

// "clean", "may click" or "clicks".
const char* VerdictName(SeamVerdict verdict);

struct JoinScore {
    // The step across the join over the 99th percentile of the steps within
    // 20 ms on either side, on the channel where this is largest: about 1 or
    // less where the join moves as the music around it does.
    double score = 0;
    uint16_t channel = 0;     // the channel that gave the score
    double jump = 0;          // its step across the join, in 16-bit steps
    double movement = 0;      // and the percentile it was measured against
    BroadbandExcess broadband;  // the channel with the largest median excess
    SeamVerdict verdict = SeamVerdict::kClean;
};

// Context taken on each side of a join.
inline constexpr double kJoinContextSeconds = 0.020;

// Scores the join between frames joinFrame - 1 and joinFrame of `signal`;
// needs 0 < joinFrame < signal.Frames(), and throws ToolError otherwise.
JoinScore ScoreJoin(const Pcm16& signal, uint64_t joinFrame);

}  // namespace play
