// What the module makes of an Ogg Vorbis file's loop tags, in words an
// author can act on: which comments it takes and with which values, the
// intro and loop that result, and warnings for the near-misses that it
// ignores although other players accept them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ogg/OggChain.h"
#include "tools/tags/OggStreamCheck.h"

namespace play {

// What the module read from one file: its comments, format and decoded
// length, the two values it took, and where it cut.
struct OggTagFacts {
    std::vector<std::string> comments;  // the user comments, in the file's order
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;                // frames the module decodes
    int64_t loopStart = 0;              // the values the module takes
    int64_t loopLength = 0;
    uint64_t introFrames = 0;           // frames in the intro and the loop it cuts
    uint64_t loopFrames = 0;
    // The file's links (one unless it is chained) and which of them the
    // module plays.
    std::vector<tornello::OggLinkReport> links;
    OggPageWalk pages;  // what the file's pages say: cut short or damaged
};

enum class CommentRole {
    kOther,       // not a loop tag
    kLoopStart,   // the LOOPSTART= the module takes
    kLoopLength,  // the LOOPLENGTH= the module takes
    kReplaced,    // a loop tag that a later one replaces
    kNearMiss,    // looks like a loop tag, but the module ignores it
};

struct CommentReading {
    std::string text;
    CommentRole role = CommentRole::kOther;
    int64_t value = 0;  // for loop tags: the number the module reads from it
};

enum class TagWarning {
    kNearMissName,    // loopstart=, LOOP_START=, " LOOPSTART=", LOOPLEN= ...
    kLoopEnd,         // LOOPEND= or the like: no such tag for the module
    kNoNumber,        // a loop tag whose value holds no number: read as 0
    kDecimal,         // a decimal point: read as the whole part
    kUnit,            // a unit (s, ms) after the number: read as frames
    kTime,            // a time such as 1:30.5: read as the number before the ':'
    kTrailingText,    // other text after the number: ignored
    kRepeated,        // a loop tag given twice with different values
    kNoStart,         // no LOOPSTART=
    kStartZero,       // loop start 0: no loop
    kNegativeStart,   // a negative loop start: no loop
    kStartPastEnd,    // loop start at or past the end: no loop
    kStartOnLastFrame,  // a loop of one frame
    kNoLength,        // no LOOPLENGTH=: the loop runs to the end
    kLengthZero,      // LOOPLENGTH=0: the loop runs to the end
    kNegativeLength,  // a negative length: the loop runs to the end
    kLoopCut,         // the loop runs past the end and is cut there
    kWrapped,         // the module's 32-bit sample count wrapped a value
    kBrokeOff,        // a decoding error ends the sound before the file ends
    kLinksLeftOut,    // a chained file whose later links the module does not play
    kLoopCutShort,    // the tagged loop runs into sound that the module leaves out
    kDamaged,         // the stream ends before its last page, or a page is damaged or missing
};

struct TagNote {
    TagWarning warning;
    std::string text;
};

struct TagExplanation {
    OggTagFacts facts;
    std::vector<CommentReading> comments;  // one per comment, in order
    bool givesLoop = false;
    // The module's sound ends before the file's (a chained file's link that
    // it leaves out, a decoding error), and the tagged loop runs on into
    // what it leaves out: the loop that plays is shorter than tagged.
    bool loopCutShort = false;
    // The file is cut short or damaged: what is heard is not all it holds.
    bool damaged = false;
    std::vector<TagNote> warnings;
};

TagExplanation ExplainLoopTags(const OggTagFacts& facts);

// A short name of the warning for scripts: "near-miss-name", "loop-cut"...
const char* TagWarningName(TagWarning warning);

// What became of a link, for scripts: "taken", "other-format"...
const char* LinkFateName(tornello::OggLinkFate fate);

}  // namespace play
