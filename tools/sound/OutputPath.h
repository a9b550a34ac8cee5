// Checks made before a long piece of work rather than after it, on a file
// that the tool is asked to write.
#pragma once

#include <string>

namespace play {

// Throws Failure when `out` names a directory or lies in a folder that is
// not there; an empty `out` (nothing to write) passes.
void CheckOutputPath(const std::string& out);

}  // namespace play
