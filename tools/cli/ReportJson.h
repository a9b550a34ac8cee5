// The parts of tornello-play's report as JSON, for scripts.
#pragma once

#include <vector>

#include "tools/seam/HeardJoins.h"
#include "tools/cli/Json.h"
#include "tools/seam/LoopSuggestion.h"
#include "tools/seam/SeamReport.h"
#include "tools/sound/SourceFormats.h"
#include "tools/tags/TagExplanation.h"

namespace play {

// A join's verdict, score and what the score was measured from.
Json JoinScoreJson(const JoinScore& score);
Json TagExplanationJson(const TagExplanation& explanation, const std::string& path);
Json SourceFormatsJson(const SourceFormats& formats);
Json SeamReportJson(const SeamReport& report);
// Each join with its time, frame and byte offset in the heard stream.
Json HeardJoinsJson(const std::vector<HeardJoin>& joins, const Pcm16& heard);
Json LoopSuggestionJson(const LoopSuggestion& suggestion, uint32_t rate, double searchMs);

}  // namespace play
