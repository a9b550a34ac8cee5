// How a join sounds: the step that the waveform takes across the join,
// measured against the signal's own sample-to-sample movement on either
// side, together with a spectral check for a broadband click, and a verdict
// in plain words. A click is a step that the music around the join does not
// make, or broadband energy that starts at the join and dies within a few
// milliseconds; a change of music, a new note or instrument that starts at
// the join with no step and goes on, is not one, though its attack raises
// the broadband energy just as much.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/seam/ClickSpectrum.h"
#include "tools/sound/Pcm16.h"
#include "tools/seam/SoundOnset.h"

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
    SoundOnset onset;           // on that channel
    // The broadband rise is the attack of a sound that starts at the join
    // and goes on, with no step: it does not count as a click.
    bool broadbandIsAttack = false;
    // What the step and the broadband check alone say.
    SeamVerdict stepVerdict = SeamVerdict::kClean;
    // A loop's join weighed against the music's own way across it
    // (tools/seam/LoopJoinScore.h); none for a join of two sounds.
    struct AgainstMusic {
        double addedStep = 0;   // the step that the join adds to the music's own, 16-bit steps
        double noiseStep = 0;   // the largest jumps of the two plays' difference or of the music nearby
        bool ownFrames = false; // the join is the sound's own frames, one after the other
        bool withinNoise = false;
    };
    std::optional<AgainstMusic> againstMusic;
    // The step's verdict, or clean where the join adds no more than the
    // file's own noise to the music's way across it.
    SeamVerdict verdict = SeamVerdict::kClean;
};

// Context taken on each side of a join.
inline constexpr double kJoinContextSeconds = 0.020;

// Scores the join between frames joinFrame - 1 and joinFrame of `signal`
// by its step and broadband burst alone; needs 0 < joinFrame <
// signal.Frames(), and throws Failure otherwise.
JoinScore ScoreJoin(const Pcm16& signal, uint64_t joinFrame);

}  // namespace play
