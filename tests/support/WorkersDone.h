// Waiting for a run object's workers (merges, conversions, Ogg imports) to
// finish, by what they leave behind rather than by a guessed time.
#pragma once

#include <chrono>

#include "playback/RunState.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

// A safety net for a hung worker: one converting under a sanitizer takes
// seconds.
inline constexpr auto kWorkerLimit = std::chrono::minutes(2);

// Whether no worker of `state` runs any more, waiting for that.
inline bool WorkersDone(const tornello::RunState& state) {
    return WaitUntil([&state] { return state.activeWorkers.load() == 0; }, kWorkerLimit);
}

}  // namespace testsupport
