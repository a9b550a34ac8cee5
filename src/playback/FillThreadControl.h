// Starting and stopping the fill thread of a run object. Both run on the
// host's thread only, which keeps at most one fill thread per RunState.
#pragma once

#include "extension/Records.h"
#include "playback/RunState.h"

namespace tornello {

// Starts the fill thread for `runData` unless one is already running.
void StartFillThread(RunData* runData);

// Asks a running fill thread to end and waits for it without a time limit;
// every field but stopRequested is left as the thread left it.
void StopFillThread(RunState& state);

// Waits until no detached worker uses `state` (or its run object) any more.
void WaitForWorkers(RunState& state);

}  // namespace tornello
