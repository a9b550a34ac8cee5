// What tornello-play puts on the audition page (--page): the joins heard in
// a render, the loops that a search found, a suggested loop length; each
// join with its sound, its score and its verdict in words.
#pragma once

#include <string>
#include <vector>

#include "tools/loops/LoopFinder.h"
#include "tools/page/AuditionPage.h"
#include "tools/seam/HeardJoins.h"
#include "tools/seam/IdealSamples.h"
#include "tools/seam/LoopSuggestion.h"

namespace play {

// The score of a join and what it means to a listener.
std::string JoinWords(const JoinScore& score);

// `played`: what the module played, for the heading.
PageSection HeardJoinsSection(const std::string& played, const std::vector<HeardJoin>& joins, const Pcm16& heard,
                              const IdealSamples& ideal, bool seamless);

// A section a candidate, best first, each with its tag lines to copy.
std::vector<PageSection> FoundLoopsSections(const LoopSearch& search, const Pcm16& track);

// The loop's join with the length it has and with the one suggested.
PageSection SuggestionSection(const LoopSuggestion& suggestion, const Pcm16& sound);

// "LOOPSTART=...\nLOOPLENGTH=...", as the comments are written.
std::string TagLines(uint64_t start, uint64_t length);

}  // namespace play
