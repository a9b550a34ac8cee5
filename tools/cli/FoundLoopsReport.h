// The loops that --find-loop found, in the report: as text for the author,
// with the tags to write, and as JSON for scripts.
#pragma once

#include <string>

#include "tools/cli/Json.h"
#include "tools/loops/LoopFinder.h"
#include "tools/sound/Pcm16.h"

namespace play {

// Lines each ending in a newline: what was searched, then each candidate,
// best first, with its frames and seconds, its joins, its beats, how much
// of the track it covers and its tags; or a sentence saying that the track
// holds no loop. `track` is what was searched.
std::string FoundLoopsText(const LoopSearch& search, const Pcm16& track, const std::string& path);

Json FoundLoopsJson(const LoopSearch& search, const Pcm16& track, const std::string& path);

// "LOOPSTART=... LOOPLENGTH=...".
std::string LoopTagsOf(const LoopCandidate& candidate);

}  // namespace play
