// The seconds of sound around a join that a page plays and draws.
#pragma once

#include <cstdint>
#include <utility>

#include "tools/page/AuditionPage.h"
#include "tools/seam/IdealSamples.h"
#include "tools/sound/Pcm16.h"

namespace play {

// Sound kept on each side of a join: the wider of the page's two views (2 s)
// holds exactly the excerpt, and a 3-minute track's page stays small.
inline constexpr double kExcerptSideSeconds = 1.0;

// The frames of `sound` from `from` up to `to` (clipped to its end).
Pcm16 FramesOf(const Pcm16& sound, uint64_t from, uint64_t to);

// A join of a rendered stream: the heard frames around `joinFrame` and the
// ideal stream's same frames (silence where the ideal stream has ended).
PageJoin HeardJoinExcerpt(const Pcm16& heard, const IdealSamples& ideal, uint64_t joinFrame);

// The loop -> loop join of a loop of `track` from `start`, `length` frames
// long, as the module plays it (the loop's end, then its start) against
// the music's own way across it: the track running on past the loop's end
// where it goes on, else the track running into the loop's start.
// Needs 0 < length and start + length <= track.Frames().
PageJoin LoopJoinExcerpt(const Pcm16& track, uint64_t start, uint64_t length);

// The loop -> loop joins of one loop start with two lengths, `a` and `b`
// frames: as LoopJoinExcerpt gives each, but where the track runs on past
// both ends, one clip of the music serves both, each join marked in it.
std::pair<PageJoin, PageJoin> TwoLengthsExcerpts(const Pcm16& track, uint64_t start, uint64_t a, uint64_t b);

}  // namespace play
