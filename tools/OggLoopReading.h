// Reads a loop-tagged Ogg Vorbis file the way the module does, through the
// module's own tag reader and split, so that what the tool explains is what
// the module will do.
#pragma once

#include "tools/Pcm16.h"
#include "tools/SoundFile.h"
#include "tools/TagExplanation.h"

namespace play {

struct OggLoopReading {
    OggTagFacts facts;
    Pcm16 pcm;  // the whole sound as the module decodes it
};

// Throws ToolError when the file is no Ogg Vorbis stream that can be opened.
OggLoopReading ReadOggLoop(const SoundFile& file);

}  // namespace play
