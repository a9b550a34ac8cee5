// The background thread that rewrites the merged sample while the host
// plays it: first the rest of the intro, then the loop, each byte written
// into the part of the ring that has just been played.
#pragma once

#include <cstdint>

#include "host/HostSnapshot.h"
#include "playback/RunState.h"

namespace tornello {

// Body of the fill thread; returns when the fill is done, the merged sample
// stopped playing, its data vanished or no longer fits what was recorded,
// or a stop was requested (state.fill).
void FillThread(RunState& state, const HostSnapshot& host);

// Host's thread: starts the fill thread of `state` unless one runs or a
// merge holds mergeBusy.
void StartFillThread(RunState& state, const HostSnapshot& host);

}  // namespace tornello
