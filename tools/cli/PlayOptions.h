// The command line of tornello-play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace play {

struct PlayOptions {
    std::string intro, loop;  // a pair of samples ...
    std::string ogg;          // ... or one loop-tagged Ogg Vorbis file
    std::string tags;         // an Ogg file whose loop tags are explained, not played
    // Untagged music searched for its loop: one file, or several files and
    // folders whose tracks are searched one after another.
    std::vector<std::string> findLoop;
    bool findLoopBatch = false;  // several files, or a folder: one line a track
    std::string out;
    std::string picture;      // PNG of the joins, when asked for
    std::string page;         // HTML page to hear and see the joins, when asked for
    // A copy of the Ogg file with the loop found, then played; in a batch,
    // the folder that receives a tagged copy of each track.
    std::string writeTags;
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
// message naming the faulty argument. Whether a lone --find-loop path is a
// folder is looked up here, since it decides which options go with it.
PlayOptions ParsePlayOptions(int argc, const char* const* argv);

const char* PlayUsage();

// "tornello-play VERSION\n", VERSION as in the VERSION file of the release.
const char* PlayVersionLine();

}  // namespace play
