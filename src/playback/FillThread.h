// The background thread that rewrites the merged sample while the host
// plays it: first the rest of the intro, then the loop, each byte written
// into the part of the ring that has just been played.
#pragma once

#include <cstdint>

#include "extension/Records.h"

namespace tornello {

// Body of the fill thread; returns when the fill is done, the merged sample
// stopped playing, its data vanished, or a stop was requested. Clears
// fillThread as its last access to the run state.
uint32_t FillThread(RunData* runData);

}  // namespace tornello
