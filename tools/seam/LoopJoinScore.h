// A loop's join, heard where the loop's end runs back into its start, and
// judged against the music's own way across it: the frames of the same
// sound that lead into the loop's start (the intro's end, where the loop
// follows an intro) and, where the sound goes on after the loop's end,
// those that follow it.
//
// A lossy codec adds noise of its own to every decoded frame, and two plays
// of the same music carry different noise: the join steps from one noise
// to the other. Where the music around the join is quiet, or an attack
// starts on it, that step can score as a click (by its size or its
// broadband burst) although it is only the codec. The yardstick is the
// file's own noise floor around the join: the difference between what
// leads into the loop's end and what leads into its start (or what follows
// each). Where the loop is right, that difference is the codec's noise: it
// lies well below the music, and no shift of one side against the other
// by up to a millisecond makes it smaller. The join's added step (the
// difference next to the join) is then that noise, unless it stands out of
// the jumps that the noise or the music makes nearby, and the join is
// clean. A loop whose points are off leaves a difference that a shift
// makes smaller, or that is as loud as the music; two plays that differ in
// content where the music moves smoothly add a step that stands out: such
// a join keeps its verdict.
#pragma once

#include <cstdint>
#include <string>

#include "tools/seam/SeamScore.h"
#include "tools/sound/Pcm16.h"

namespace play {

// How much context a side of the music needs to serve as the yardstick.
inline constexpr double kLeastReferenceSeconds = 0.005;

// The sound heard across the join from a loop's end back to its start, and
// the frame of that join in it: up to the join context on each side.
struct LoopJoin {
    Pcm16 sound;
    uint64_t joinFrame = 0;
};
LoopJoin LoopToLoopJoin(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength);

// Scores the join from frame `end` - 1 of `sound` back to frame `start`.
// Frames from `musicEnd` on are not the music that the loop's end leads
// into (in a heard stream, the loop again) and are not taken as the
// yardstick. `start` == `end` is the sound's own frames, one after the
// other (an intro that runs into its loop as the file does): they add
// nothing. Needs start <= end <= musicEnd <= sound.Frames(), start inside
// the sound, and start > 0 when start == end; throws Failure otherwise.
JoinScore ScoreLoopJoin(const Pcm16& sound, uint64_t start, uint64_t end, uint64_t musicEnd);

// A line for the author, indented and ending in a newline, where a loop's
// join that steps as a click would was weighed against the music's own way
// across it; "" otherwise.
std::string AgainstMusicText(const JoinScore& score);

}  // namespace play
