// Writes a loop into a copy of an Ogg Vorbis file as the module reads it:
// LOOPSTART= and LOOPLENGTH= comments, in frames, written by TagLib. The
// file's other comments are kept (but for those with an empty value, which
// TagLib writes none of) and its audio packets are left as they are; loop
// tags it had are replaced, not repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/SoundFile.h"

namespace play {

// What the copy holds beside the new tags.
struct LoopTagsWritten {
    std::string path;
    uint64_t loopStart = 0;
    uint64_t loopLength = 0;
    size_t commentsKept = 0;  // the file's comments other than its loop tags
    size_t tagsReplaced = 0;  // its LOOPSTART= and LOOPLENGTH= comments, in any case
    std::vector<std::string> emptyLeftOut;  // its comments with no value ("NAME=")
};

// Throws Failure, saying why, when `file` is no Ogg Vorbis file and so
// has no Vorbis comments that the module reads.
void CheckCarriesLoopTags(const SoundFile& file);

// The bytes of `ogg` with the loop [loopStart, loopStart + loopLength) in
// its tags. Throws Failure when the file cannot carry them, when that is
// no loop that the module would play in the file's sound exactly so, or
// when TagLib cannot write the file or would lose or change a comment
// that has a value.
std::vector<uint8_t> WithLoopTags(const SoundFile& ogg, uint64_t loopStart, uint64_t loopLength,
                                  LoopTagsWritten& written);

// Refuses an `out` that names the file `in` (under whatever name: another
// path, a link), a directory, or a file in no directory.
void CheckCopyPath(const std::string& in, const std::string& out);

// Writes WithLoopTags(in, ...) to the file `out`, whole or not at all: to a
// file beside it first, then renamed over it. Refuses as CheckCopyPath.
LoopTagsWritten WriteLoopTagsCopy(const SoundFile& in, const std::string& out, uint64_t loopStart,
                                  uint64_t loopLength);

}  // namespace play
