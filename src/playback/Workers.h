// The module's worker threads: the play worker and the Ogg worker, which
// merge (and import) off the host's thread, and the playbacks' fill
// threads. A worker holds a counted
// reference to its RunState and a snapshot of the host's values, so the
// host's thread never waits for it: DestroyRunObject cancels it and
// returns. The module keeps a list of its workers, so that the end of an
// application run can cancel those still running and wait for them before
// the host's sound bank goes away.
#pragma once

#include <functional>

#include "playback/RunState.h"

namespace tornello {

// [host] Runs `body` on a new module thread with `state` kept alive
// until it returns; counted in state.activeWorkers while it runs. False,
// with `body` not run, when no thread could be started or the application
// run is ending (CancelAndJoinWorkers is under way). Finished workers are
// reaped here.
bool StartWorker(const RunStateRef& state, std::function<void(RunState&)> body);

// [host | worker] Runs `body` on a new module thread that holds no run
// state (a playback's fill holds its playback itself); `cancel` asks it to
// end, at the end of an application run. False, with `body` not run, when
// no thread could be started or the application run is ending.
bool StartModuleWorker(std::function<void()> body, std::function<void()> cancel);

// [host] At the end of an application run: cancels every running
// worker, waits until each has returned, and reaps them all. A worker
// ending meanwhile starts no other.
void CancelAndJoinWorkers();

}  // namespace tornello
