// The loop search in a build without aubio (tornello-play.exe until aubio
// is cross-built): --find-loop fails with the reason.
#include "tools/LoopFinder.h"
#include "tools/ToolError.h"

namespace play {

LoopSearch FindLoops(const Pcm16&, const LoopSearchProgress&) {
    throw ToolError("this build of tornello-play cannot search for loops (it was built without "
                    "aubio, which tracks the beats)");
}

}  // namespace play
