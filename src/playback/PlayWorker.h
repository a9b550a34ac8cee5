// The play worker: merges a pair and starts it on a channel, off the host's
// thread.
#pragma once

#include <cstdint>

#include "host/HostSnapshot.h"
#include "playback/MergeClaim.h"
#include "playback/RunState.h"

namespace tornello {

// With mergeBusy held by `claim`: builds the merged sample of the pair and,
// when that succeeds and the state has not been cancelled, starts it on
// `channel` with `loops`. Runs on a worker thread.
void MergeAndPlay(RunState& state, const HostSnapshot& host, SampleHandle intro,
                  SampleHandle loop, int32_t channel, int32_t loops);

// Host's thread: starts MergeAndPlay on a worker that takes over `claim`
// (mergeBusy, claimed by the action) and returns at once. When no thread
// can be started the claim is released here.
void StartPlayWorker(const RunStateRef& state, MergeClaim claim, const HostSnapshot& host,
                     SampleHandle intro, SampleHandle loop, int32_t channel, int32_t loops);

}  // namespace tornello
