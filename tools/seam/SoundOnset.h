// Whether a sound starts at a join and goes on: the level of the music in
// the milliseconds after the join against the loudest stretch before it.
// A new note or instrument that enters at the join raises the level and
// keeps it raised; a click over music that goes on as it was does not, and
// neither does a click into silence, which dies within a few milliseconds.
#pragma once

#include <cstdint>

#include "tools/sound/Pcm16.h"

namespace play {

struct SoundOnset {
    double beforeDb = 0;       // loudest block before the join, dB over full scale
    double afterDb = 0;        // quietest block after it
    bool startsSound = false;  // afterDb at least kOnsetRiseDb over beforeDb
};

// The rise that counts as a sound starting.
inline constexpr double kOnsetRiseDb = 6.0;

// Measures one channel in blocks of about 2.5 ms lying wholly on one side of
// the join before frame `joinFrame`, within `contextFrames` on each side.
SoundOnset MeasureOnset(const Pcm16& signal, uint64_t joinFrame, uint64_t contextFrames,
                        uint16_t channel);

}  // namespace play
