// The tracks of a --find-loop batch: the files named and the sound files of
// the folders named, checked before the first search starts, so that a
// mistyped name or a folder that cannot take the copies fails at once, not
// after minutes of work.
#pragma once

#include <string>
#include <vector>

namespace play {

// Files as given; a folder gives its .ogg, .oga, .wav and .mp3 files (any
// case, not those of its sub-folders), sorted by name. Throws ToolError for
// a path that is not there, or a folder that holds no such file.
std::vector<std::string> ListBatchTracks(const std::vector<std::string>& paths);

// Where a track's tagged copy goes: `folder`/its file name.
std::string CopyPathIn(const std::string& folder, const std::string& track);

// Throws ToolError unless `folder` is a folder that a file can be written
// into, no two tracks would have their copies under the same name, and no
// copy would be its own track.
void CheckCopiesFolder(const std::string& folder, const std::vector<std::string>& tracks);

}  // namespace play
