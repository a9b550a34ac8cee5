// A better loop length: searched around the loop's end for the length whose
// join matches the waveform at the loop's start most closely, so that the
// loop-to-loop join continues the music as the loop's start does.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sound/Pcm16.h"
#include "tools/seam/LoopJoinScore.h"
#include "tools/seam/SeamScore.h"

namespace play {

struct LoopSuggestion {
    uint64_t loopStart = 0;
    uint64_t currentLength = 0;
    uint64_t suggestedLength = 0;
    uint64_t shortestTried = 0, longestTried = 0;
    double currentMismatch = 0;    // RMS difference around the join, in 16-bit steps
    double suggestedMismatch = 0;
    JoinScore currentJoin;         // the loop-to-loop join with each length
    JoinScore suggestedJoin;
};

// Frames compared on each side of the join.
inline constexpr double kMatchSeconds = 0.005;

// Tries every length within `searchFrames` of `loopLength` whose loop ends
// inside `sound`, and takes the one whose frames from its end on differ
// least (squares weighted towards the join, all channels) from the frames
// from the loop's start on; of equal ones, the nearest to `loopLength`.
// Where the sound ends too soon after the loop for that, the frames leading
// into the end and into the start are compared as well. The
// current length stays when the one found would make the join score worse
// than both the current one and a smooth join (score 1). Needs a loop of
// at least one frame inside the sound; throws Failure otherwise.
LoopSuggestion SuggestLoopLength(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength,
                                 uint64_t searchFrames);

}  // namespace play

namespace play {

// Lines for the author, each ending in a newline: the tags to write and
// how much the loop-to-loop join gains, and that the file was left alone
// unless the tags are `beingWritten` into a copy of it.
// `sound` is what the suggestion was searched in.
std::string LoopSuggestionText(const LoopSuggestion& suggestion, const Pcm16& sound, double searchMs,
                               bool beingWritten = false);

}  // namespace play
