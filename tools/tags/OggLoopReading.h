// Reads a loop-tagged Ogg Vorbis file the way the module does, through the
// module's own tag reader, chain reader and cut, so that what the tool
// explains is what the module will do.
#pragma once

#include "tools/sound/Pcm16.h"
#include "tools/sound/SoundFile.h"
#include "tools/tags/TagExplanation.h"

namespace play {

// Whether the reading needs the sound itself, or only its length.
enum class OggSound { kLengthOnly, kDecoded };

// How the reading learnt the length of the sound.
enum class OggLengthFrom {
    kAnnounced,  // the stream's own total, borne out by its pages and its end
    kDecoded,    // decoded whole, as the module decodes it
};

struct OggLoopReading {
    OggTagFacts facts;
    OggLengthFrom lengthFrom = OggLengthFrom::kDecoded;
    Pcm16 pcm;  // the whole sound as the module decodes it, when asked for
};

// With kLengthOnly, a file of one whole stream (OggStreamCheck.h) whose end
// decodes to the total it announces is not decoded: the total is its
// length, at once. A chained, damaged or cut file, or one whose end does
// not bear its total out, is decoded whole, as it is with kDecoded.
// Throws Failure when the file is no Ogg Vorbis stream that can be opened.
OggLoopReading ReadOggLoop(const SoundFile& file, OggSound sound);

}  // namespace play
