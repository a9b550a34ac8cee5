// Waiting for a run object's workers (merges, conversions, Ogg imports) to
// finish, by what they leave behind rather than by a guessed time.
#pragma once

#include <chrono>

#include "simhost/Session.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

// A safety net for a hung worker: one converting under a sanitizer takes
// seconds.
inline constexpr auto kWorkerLimit = std::chrono::minutes(2);

// Whether no worker of `object` runs any more, waiting for that.
inline bool WorkersDone(simhost::Session& session, simhost::Session::RunObject* object) {
    return WaitUntil([&] { return session.Status(object).activeWorkers == 0; }, kWorkerLimit);
}

}  // namespace testsupport
