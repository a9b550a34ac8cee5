// A failure that tornello-play reports to its user in one sentence and
// that ends it with a nonzero exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace play {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace play
