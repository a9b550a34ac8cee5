// How far one step of a long analysis has come, from 0 to 1, for a caller
// that shows progress; an empty one is not called.
#pragma once

#include <functional>

namespace play {

using StepProgress = std::function<void(double done)>;

inline void Report(const StepProgress& progress, double done) {
    if (progress) progress(done);
}

}  // namespace play
