// What --write-tags wrote, in the report: as text for the author and as
// JSON for scripts.
#pragma once

#include <string>

#include "tools/cli/Json.h"
#include "tools/tags/LoopTagWriter.h"

namespace play {

// Lines each ending in a newline: the tags written where, and what became
// of the file's other comments.
std::string LoopTagsWrittenText(const LoopTagsWritten& written);

Json LoopTagsWrittenJson(const LoopTagsWritten& written);

}  // namespace play
