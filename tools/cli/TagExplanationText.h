// The loop-tag explanation as text for the author.
#pragma once

#include <string>

#include "tools/tags/TagExplanation.h"

namespace play {

// Lines for the file at `path`, each ending in a newline.
std::string TagExplanationText(const TagExplanation& explanation, const std::string& path);

// Only the intro and the loop that result (or that there is none) and the
// warnings.
std::string TagOutcomeText(const TagExplanation& explanation);

// "comment role" words: "taken: loop start", "replaced by a later one"...;
// empty for a comment that is no loop tag.
const char* CommentRoleText(CommentRole role);

}  // namespace play
