// A failure of the tool's work on a sound, told in one sentence: a file that
// cannot be read or written, a sound beyond the tool's bounds, a module that
// does not play. The command line reports it and ends with a nonzero status.
#pragma once

#include <stdexcept>
#include <string>

namespace play {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace play
