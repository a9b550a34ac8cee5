// The background thread that rewrites the merged sample while the host
// plays it: first the rest of the intro, then the loop, each byte written
// into the part of the ring that has just been played.
#pragma once

#include "host/HostSnapshot.h"
#include "playback/RunState.h"

namespace tornello {

// [host] Starts the fill thread of `state` unless one runs or a merge holds
// mergeBusy. The thread works on a copy of the fill fields and hands them
// back when it ends: when the fill is done, the merged sample stopped
// playing (it is removed, status 0), its images are no longer the ones it
// was primed from (removed, status -1), or a stop was requested
// (state.fill), which leaves everything as the fill had it.
void StartFillThread(RunState& state, const HostSnapshot& host);

}  // namespace tornello
