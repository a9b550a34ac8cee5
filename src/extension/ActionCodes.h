// The codes by which the host runs the module's actions and its expression:
// the indices of the handler tables and the codes in the information
// records. Tests, tools and benchmarks run the module by the same names.
#pragma once

namespace tornello {

enum ActionCode : int {
    kPlayTornello = 0,      // intro, loop, channel, loop count
    kOggLoopTag = 1,        // tagged Ogg sample, channel, loop count
    kOggPreLoad = 2,        // tagged Ogg sample
    kTornelloPreLoad = 3,   // intro, loop
};

enum ExpressionCode : int {
    kGetGeneratingStatus = 0,  // no parameters
};

}  // namespace tornello
