// The command line of tornello-play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace play {

struct PlayOptions {
    std::string intro, loop;  // a pair of samples ...
    std::string ogg;          // ... or one loop-tagged Ogg Vorbis file
    std::string tags;         // an Ogg file whose loop tags are explained, not played
    std::string findLoop;     // untagged music searched for its loop
    std::string out;
    std::string picture;      // PNG of the joins, when asked for
    std::string writeTags;    // a copy of the Ogg file with the loop found, then played
    bool json = false;        // the report as JSON on standard output
    bool suggest = false;     // search for a better loop length
    double searchMs = 10;     // how far around the loop's end
    int32_t loops = 0;        // plays of the merged sample; 0 until stopped
    int32_t channel = 1;
    std::optional<double> seconds;  // length of the render
    bool help = false;
    bool version = false;     // --version: prints VersionLine() only

    bool FromOgg() const { return !ogg.empty(); }
    bool TagsOnly() const { return !tags.empty(); }
    bool FindsLoop() const { return !findLoop.empty(); }
    bool WritesTags() const { return !writeTags.empty(); }
};

// Reads the arguments after the program name; throws ToolError with a
// message naming the faulty argument.
PlayOptions ParsePlayOptions(int argc, const char* const* argv);

const char* PlayUsage();

// "tornello-play VERSION\n", VERSION as in the VERSION file of the release.
const char* PlayVersionLine();

}  // namespace play
