// The seam report of tornello-play: how what was heard compares with the
// intro once and then the loop.
#pragma once

#include <cstdint>
#include <string>

#include "tools/host/Audition.h"

namespace play {

struct SeamReport {
    bool seamless = false;
    uint64_t heardBytes = 0;
    uint64_t compared = 0, differing = 0;
    uint64_t firstDifference = 0;  // when differing > 0
    bool reachedLoop = false;      // the render went past the intro
    double passes = 0;             // plays of the loop heard
    std::string text;              // lines for the user, each ending in a newline
};

SeamReport ReportSeam(const AuditionResult& result);

}  // namespace play
