// Decoding of an Ogg Vorbis image held in memory and its split, by the
// loop tags of its comment header, into an intro and a loop WAV image.
#pragma once

#include <cstdint>

#include "wav/WavImage.h"

namespace tornello {

// The intro and the loop, in that order. Either may be empty (zero bytes);
// a non-empty one is a layout A image at the stream's channel count and
// rate.
struct LoopSplitImages {
    WavImage intro;
    WavImage loop;
};

// Decodes the whole stream to 16-bit PCM and cuts it at the loop tags:
// the intro holds the frames before the loop start, the loop those from the
// loop start to the loop end (or to the end of the sound when the length is
// missing, not positive or reaches past the end). Without a usable loop
// start the intro holds the whole sound and the loop is empty. A decoding
// error mid-stream ends the sound there.
//
// Null data, a size of 0, bytes that are not Ogg Vorbis, or running out of
// memory on the way give two empty images. Re-entrant: each call owns all
// that it uses.
LoopSplitImages SplitOggByLoopTags(const uint8_t* data, uint32_t size);

}  // namespace tornello
