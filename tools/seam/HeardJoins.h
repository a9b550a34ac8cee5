// The joins that a listener hears in the rendered stream: where the intro
// gives way to the loop, and where the loop starts over. Each distinct join
// is scored once, where it is first heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/Pcm16.h"
#include "tools/seam/SeamScore.h"

namespace play {

enum class JoinKind { kIntroToLoop, kLoopToLoop };

// "intro -> loop" or "loop -> loop".
const char* JoinKindName(JoinKind kind);

struct HeardJoin {
    JoinKind kind;
    uint64_t frame = 0;   // first frame after the join, in the heard stream
    uint64_t times = 0;   // how often the render holds this join
    uint64_t every = 0;   // frames between two of them (loop to loop)
    JoinScore score;
};

// The joins of a heard stream made of an intro of `introFrames` and then a
// loop of `loopFrames` repeated, each scored at its first occurrence that
// has sound on both sides. None when the render ends before the loop. The
// loop's join is weighed against the music's own way into the loop's start
// (tools/seam/LoopJoinScore.h): the intro's end. Where intro and loop are
// one sound cut at the loop's start (a tagged file), `cutFrom` is that
// sound as decoded: the intro then runs into the loop as its own frames,
// and what follows the loop's end in it is weighed too.
std::vector<HeardJoin> ScoreHeardJoins(const Pcm16& heard, uint64_t introFrames, uint64_t loopFrames,
                                       const Pcm16* cutFrom = nullptr);

// One line per join, each ending in a newline.
std::string HeardJoinsText(const std::vector<HeardJoin>& joins, const Pcm16& heard);

}  // namespace play
