// Starting a detached worker thread (the play worker, the Ogg worker) that
// works on a RunState and its run object after the action has returned.
#pragma once

#include <functional>

#include "playback/RunState.h"

namespace tornello {

// Runs `body` on a new detached thread. The worker is counted in
// state.activeWorkers before the thread exists, so that DestroyRunObject
// (WaitForWorkers) cannot miss it, and uncounts itself as its very last
// access to the record; an exception that leaves `body` ends the body, not
// the process. Returns false, with the count as it was and `body` not run,
// when no thread could be started.
//
// Host's thread only: a worker never starts another worker.
bool StartDetachedWorker(RunState& state, std::function<void()> body);

}  // namespace tornello
