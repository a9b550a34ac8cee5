// The loop tags of an Ogg Vorbis comment header: "LOOPSTART=" and
// "LOOPLENGTH=", counted in sample frames.
#pragma once

#include <cstdint>

#include <vorbis/vorbisfile.h>

namespace tornello {

struct LoopTags {
    int64_t start = 0;   // first frame of the loop; 0 when no tag sets it
    int64_t length = 0;  // frames in the loop; 0 when no tag sets it
};

// Base-10 integer at the start of `text`, whatever the locale: white space
// (space, \t, \n, \v, \f, \r) is skipped, one optional sign is taken, then
// digits up to the first other byte; the rest is ignored. No digits gives 0;
// a value beyond the signed 64-bit range gives the nearest limit.
int64_t ParseLoopTagInteger(const char* text);

// Walks the user comments from the first on. A comment that begins with
// exactly "LOOPSTART=" or "LOOPLENGTH=" (case-sensitive, at its very start)
// sets that value from the text after the prefix; a later one replaces an
// earlier one, also when it holds no number. A null record gives {0, 0}.
LoopTags ReadLoopTags(const vorbis_comment* comments);

}  // namespace tornello
