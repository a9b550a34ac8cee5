// Starting and stopping the fill thread of a run object. Starting, and
// stopping with a join, run on the host's thread only, which keeps at most
// one fill thread per RunState; a merge on a worker thread ends the fill
// without joining it (StopFillThreadFromWorker).
#pragma once

#include "extension/Records.h"
#include "playback/RunState.h"

namespace tornello {

// Starts the fill thread for `runData` unless one is already running or a
// merge holds mergeBusy.
void StartFillThread(RunData* runData);

// Asks a running fill thread to end and waits for it without a time limit;
// every field but stopRequested is left as the thread left it.
void StopFillThread(RunState& state);

// For a merge on a worker thread that holds mergeBusy: asks a running fill
// thread to end and waits until it has let go of the record (it clears
// fillThread as its last access). The thread object is not joined here;
// the host's thread reaps it when it next starts or stops a fill thread.
// While mergeBusy is held no new fill thread starts.
void StopFillThreadFromWorker(RunState& state);

// The thread that ends a fill, which decides how it waits for it.
enum class MergeThread { kHost, kWorker };

// Ends a running fill thread from the given thread: joined on the host's
// thread (StopFillThread), waited for on a worker (StopFillThreadFromWorker).
void EndFillThread(RunState& state, MergeThread thread);

// Waits until no detached worker uses `state` (or its run object) any more.
void WaitForWorkers(RunState& state);

}  // namespace tornello
