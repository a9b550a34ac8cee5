// The loop tags of an Ogg Vorbis comment header: "LOOPSTART=" and
// "LOOPLENGTH=", counted in sample frames.
#pragma once

#include <cstddef>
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

// Where the tags cut a sound of `total` samples (frames x channels).
// Sample indices are unsigned 32-bit: each tag contributes its low 32 bits,
// and the products with the channel count wrap, so a negative or huge start
// lands past the end. A wrapped index is brought down to a whole frame, so
// that neither image begins or ends inside a frame.
struct LoopCut {
    size_t introEnd;  // the intro is samples [0, introEnd)
    size_t loopEnd;   // the loop is samples [introEnd, loopEnd); no loop when !hasLoop
    bool hasLoop;
    // True when the loop's end is the end of the sound rather than the one
    // the tags give (or there is no loop and the intro is the whole sound):
    // the cut then depends on the exact length of the sound.
    bool endsWithSound;
};

// No loop (the intro is the whole sound) when the start is 0 or at or past
// the end; else the loop ends where the tags say when that lies after the
// start and within the sound, and at the end of the sound otherwise.
LoopCut CutAtLoopTags(const LoopTags& tags, uint32_t channels, size_t total);

}  // namespace tornello
