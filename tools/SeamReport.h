// The seam report of tornello-play: how what was heard compares with the
// intro once and then the loop.
#pragma once

#include <string>

#include "tools/Audition.h"

namespace play {

struct SeamReport {
    bool seamless = false;
    std::string text;  // lines for the user, each ending in a newline
};

SeamReport ReportSeam(const AuditionResult& result);

}  // namespace play
