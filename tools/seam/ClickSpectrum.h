// The spectral side of a seam's score: how much more energy the few
// milliseconds across a join carry, band by band from 1 kHz up, than the
// loudest stretch of the same length around it. A click spreads over every
// band at once; music that merely gets louder seldom does, and a natural
// attack nearby raises the reference as much as the join.
#pragma once

#include <cstdint>

#include "tools/sound/Pcm16.h"

namespace play {

struct BroadbandExcess {
    double medianDb = 0;      // median over the bands of the join's excess in dB
    unsigned bandsRaised = 0; // bands at least kRaisedBandDb above their reference
    unsigned bands = 0;       // 0 when the signal is too short or too slow to tell
};

// A band counts as raised from this excess on.
inline constexpr double kRaisedBandDb = 6.0;

// Measures one channel around the join before frame `joinFrame`, taking the
// reference from `contextFrames` frames on each side (fewer where the signal
// ends).
BroadbandExcess MeasureBroadbandExcess(const Pcm16& signal, uint64_t joinFrame,
                                       uint64_t contextFrames, uint16_t channel);

}  // namespace play
