// Music made in code for the loop search's tests and benchmark: bars with a
// kick on every beat, a hi-hat between beats, a chord, a bass line and a
// melody of eighth notes, chosen from a seed. The same seed gives the same
// samples; bars of other seeds have other chords and melodies over the
// same drums. Every note ends inside its bar, so bars join without a step.
#pragma once

#include <cstdint>

#include "tools/sound/Pcm16.h"

namespace play::signals {

struct Groove {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    double bpm = 120;
};

// Frames of `bars` bars of four beats, rounded as the bars themselves are.
uint64_t BarFrames(const Groove& groove, uint32_t bars);

// `bars` bars of music; bar n takes its chord and melody from seed + n.
Pcm16 Bars(const Groove& groove, uint32_t bars, uint32_t seed);

// The sound encoded as Ogg Vorbis and decoded again, as an author's file
// would reach the search.
Pcm16 ThroughVorbis(const Pcm16& sound);

}  // namespace play::signals
