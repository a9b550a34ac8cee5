/*
 * Gathers the tracks of a loop-search batch from files and folders, and checks the folder for
 * tagged copies before any work starts. A folder contributes its regular files with a sound
 * extension, sorted. CopyPathIn keeps only a track's file name, so CheckCopiesFolder refuses
 * clashing names and a copy that would land on its own track.
 */
#include "tools/cli/BatchInputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "tools/cli/ToolError.h"

namespace play {
namespace {

namespace fs = std::filesystem;

bool IsSoundFileName(const fs::path& path) {
    // The extension includes its dot and is lower-cased, so "Song.WAV" matches; a name with no
    // extension gives an empty string.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ogg" || extension == ".oga" || extension == ".wav" || extension == ".mp3";
}

std::vector<std::string> SoundFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // The iterator reports through `error`; the loop stops at the first error, which is thrown
    // after it.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // An entry whose type cannot be read is skipped rather than failing the listing.
        std::error_code ignored;
        if (it->is_regular_file(ignored) && IsSoundFileName(it->path())) files.push_back(it->path().string());
    }
    if (error) throw ToolError("cannot list the folder " + folder + ": " + error.message());
    // Sorting by path gives the batch the same order on every run, whatever order the directory
    // lists in.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw ToolError("the folder " + folder + " holds no .ogg, .wav or .mp3 file");
    return files;
}

// Writes and removes a file of its own in `folder`: the one sure test that
// the copies can be written there, whoever runs the tool and on whatever
// file system.
bool AcceptsFiles(const std::string& folder) {
    const fs::path probe = fs::path(folder) / ".tornello-play-write-test";
    { std::ofstream file(probe, std::ios::binary | std::ios::trunc); if (!file) return false; }
    std::error_code ignored;
    // A failed removal is ignored: the write already proved the point.
    fs::remove(probe, ignored);
    return true;
}

}  // namespace

std::vector<std::string> ListBatchTracks(const std::vector<std::string>& paths) {
    std::vector<std::string> tracks;
    for (const std::string& path : paths) {
        std::error_code error;
        // The error-code overload does not throw. A missing path, or one whose status cannot be
        // read, fails the exists test and is reported as missing.
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status)) throw ToolError("no such file or folder: " + path);
        if (fs::is_directory(status)) {
            const std::vector<std::string> inside = SoundFilesIn(path);
            tracks.insert(tracks.end(), inside.begin(), inside.end());
        } else {
            // Named files are taken as given, whatever their extension.
            tracks.push_back(path);
        }
    }
    return tracks;
}

std::string CopyPathIn(const std::string& folder, const std::string& track) {
    return (fs::path(folder) / fs::path(track).filename()).string();
}

void CheckCopiesFolder(const std::string& folder, const std::vector<std::string>& tracks) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) throw ToolError("--write-tags " + folder + ": no such folder (make it first)");
    if (!fs::is_directory(status)) {
        throw ToolError("--write-tags " + folder + " names a file: with several tracks it names the "
                        "folder that receives their tagged copies");
    }
    if (!AcceptsFiles(folder)) throw ToolError("--write-tags " + folder + ": the folder cannot be written to");
    std::map<std::string, std::string> byName;
    for (const std::string& track : tracks) {
        const std::string copy = CopyPathIn(folder, track);
        // With an error code, equivalent returns false when the copy does not exist yet, so only
        // an existing copy that is the track itself is refused.
        if (fs::equivalent(copy, track, error)) {
            throw ToolError("--write-tags " + folder + " holds " + track + " itself: its copy would "
                            "replace it; name another folder");
        }
        // Keyed by file name: the same name from two folders would give one copy path. The first
        // track is kept for the message.
        const auto [it, added] = byName.emplace(fs::path(track).filename().string(), track);
        if (!added) {
            throw ToolError(it->second + " and " + track + " would both be copied to " + copy +
                            ": search them apart, or rename one");
        }
    }
}

}  // namespace play
