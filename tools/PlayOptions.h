// The command line of tornello-play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace play {

struct PlayOptions {
    std::string intro, loop;  // a pair of samples ...
    std::string ogg;          // ... or one loop-tagged Ogg Vorbis file
    std::string out;
    int32_t loops = 0;        // plays of the merged sample; 0 until stopped
    int32_t channel = 1;
    std::optional<double> seconds;  // length of the render
    bool help = false;

    bool FromOgg() const { return !ogg.empty(); }
};

// Reads the arguments after the program name; throws ToolError with a
// message naming the faulty argument.
PlayOptions ParsePlayOptions(int argc, const char* const* argv);

const char* PlayUsage();

}  // namespace play
