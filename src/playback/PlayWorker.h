// The play worker: merges a pair and starts it on a channel, off the host's
// thread.
#pragma once

#include <cstdint>

#include "extension/Records.h"
#include "host/HostRuntime.h"

namespace tornello {

// Claims mergeBusy (and does nothing when a merge already holds it), builds
// the merged sample of the pair and, when that succeeds, starts it on
// `channel` with `loops`; clears mergeBusy. Returns 0. Runs on a worker
// thread: the one StartPlayWorker starts, or the Ogg worker's own.
int32_t PlayWorker(RunData* runData, SampleHandle intro, SampleHandle loop, int32_t channel,
                   int32_t loops);

// On the host's thread: starts PlayWorker on a counted, detached thread and
// returns at once. False when no thread could be started.
bool StartPlayWorker(RunData* runData, SampleHandle intro, SampleHandle loop, int32_t channel,
                     int32_t loops);

}  // namespace tornello
