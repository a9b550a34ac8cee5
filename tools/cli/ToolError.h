// A command line that tornello-play refuses (options that do not go
// together, an output that would overwrite an input), told to its user in
// one sentence; it ends the tool with a nonzero exit code. The rooms below
// the command line report their own failures as play::Failure.
#pragma once

#include <stdexcept>
#include <string>

namespace play {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace play
