// The loop search of one track for the command line: decoded whole, then
// searched, with its progress on standard error when it lasts long enough
// to be worth showing.
#pragma once

#include <string>

#include "tools/loops/LoopFinder.h"
#include "tools/sound/Pcm16.h"
#include "tools/sound/SoundFile.h"

namespace play {

struct TrackSearch {
    Pcm16 track;  // as searched
    LoopSearch search;
    std::string damage;  // an Ogg file cut short or damaged, said in a sentence; else empty
};

// Tracks that last longer than this report the search's progress.
inline constexpr double kProgressFromSeconds = 20;

// Decodes `file` whole (throws Failure when it cannot be) and searches it.
// Each progress line begins with `label` ("searching" for one track,
// "[3/20] name" in a batch), at each tenth of the way and each new stage.
TrackSearch SearchTrack(const SoundFile& file, const std::string& label);

}  // namespace play
