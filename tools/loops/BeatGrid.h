// The beats of a sound, and whether a frame falls on one: the loop search
// prefers loops that start and end on the beat. aubio's beat tracker gives
// the beats, following loud attacks rather than spectral change; its period is whole steps of about 12 ms, so a tracked beat
// can drift a few tens of milliseconds from the attack it follows before
// the tracker catches up. Each beat is therefore moved to the onset (again
// aubio's) nearest to it within a quarter of a beat. Before the tracker
// settles it may follow twice the tempo or the off-beat: the beats before
// its first steady stretch are laid back from there to the sound's start
// at the median period instead, and moved to onsets the same way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/loops/StepProgress.h"

namespace play {

struct BeatGrid {
    uint32_t rate = 0;
    std::vector<uint64_t> beats;  // frames, rising
    double bpm = 0;               // over all the beats; 0 with fewer than two tracked

    // Whether a beat lies within kOnBeatSeconds of `frame`.
    bool OnBeat(uint64_t frame) const;
    // The beats from `from` up to `to`, each counted from kOnBeatSeconds
    // before it: a loop of whole bars holds four times as many beats.
    size_t BeatsBetween(uint64_t from, uint64_t to) const;
};

// How far from a beat a frame may lie and still be on it: a step of the
// trackers and the spread of where they place an attack.
inline constexpr double kOnBeatSeconds = 0.035;

// Tracks the beats of `mono` (full scale 1) at `rate` with aubio's tempo
// tracker on the energy onset function, and its onsets by default.
BeatGrid TrackBeats(std::span<const float> mono, uint32_t rate, const StepProgress& progress);

}  // namespace play
