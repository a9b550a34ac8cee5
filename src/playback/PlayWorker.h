// The play worker: merges a pair and starts it on a channel, off the host's
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "host/HostSnapshot.h"
#include "playback/MergeClaim.h"
#include "playback/PairStream.h"
#include "playback/RunState.h"

namespace tornello {

// [worker & merge claimed] Builds the merged sample of the pair and, when
// that succeeds and the request of `ticket` may still sound, starts it on
// `channel` with `loops`. True when it was started.
bool MergeAndPlay(RunState& state, const HostSnapshot& host, SampleHandle intro,
                  SampleHandle loop, int32_t channel, int32_t loops, uint32_t ticket);

// [worker & merge claimed] The same for a pair whose decode is open.
bool MergeStreamAndPlay(RunState& state, const HostSnapshot& host,
                        std::shared_ptr<PairStream> stream, int32_t channel, int32_t loops,
                        uint32_t ticket);

// [worker, merge released] Starts the fill at once, without waiting for the
// host's next tick, when the music just started (`played`) with only its
// head in the ring, or before its sources were decoded whole: only the
// fill writes the rest ahead of the player, and a tick that comes late (a
// frame that loads slowly) would let the player run past the head.
// Nothing when the object has gone.
void StartFillAfterFirstPlay(RunState& state, bool played);

// [host] Starts MergeAndPlay, with the ticket of a request made now, on a worker that takes over `claim`
// (mergeBusy, claimed by the action) and returns at once. When no thread
// can be started the claim is released here.
void StartPlayWorker(const RunStateRef& state, MergeClaim claim, const HostSnapshot& host,
                     SampleHandle intro, SampleHandle loop, int32_t channel, int32_t loops);

}  // namespace tornello
