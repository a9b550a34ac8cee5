// Decoding of an Ogg Vorbis image held in memory and its split, by the
// loop tags of its comment header, into an intro and a loop WAV image.
#pragma once

#include <cstdint>
#include <vector>

#include "ogg/OggChain.h"
#include "wav/WavImage.h"

namespace tornello {

// The intro and the loop, in that order. Either may be empty (zero bytes);
// a non-empty one is a layout A image at the stream's channel count and
// rate.
struct LoopSplitImages {
    WavImage intro;
    WavImage loop;
};

// Decodes the whole sound to 16-bit PCM and cuts it at the loop tags of
// its first link: the intro holds the frames before the loop start, the
// loop those from the loop start to the loop end (or to the end of the
// sound when the length is missing, not positive or reaches past the end).
// Without a usable loop start the intro holds the whole sound and the loop
// is empty. A decoding error mid-stream ends the sound there. A chained
// image is read link by link (OggChain.h): its sound is that of the first
// link and of the links after it that keep the first one's format.
//
// Null data, a size of 0, bytes that are not Ogg Vorbis, or running out of
// memory on the way give two empty images. Re-entrant: each call owns all
// that it uses.
//
// The stream is decoded straight into the two images, sized before
// decoding from the length the stream announces (ov_pcm_total) and the
// tags. When the decoded sound differs from the announced length where it
// matters (holes, truncated files), the split goes on along the growing
// path (the whole sound into one growing buffer, then cut), whose result
// it always gives.
LoopSplitImages SplitOggByLoopTags(const uint8_t* data, uint32_t size);

// The two ways of the split, one beside the other, for the tests that hold
// their results against each other and the benchmark.
enum class SplitPath {
    kFailed,    // no images: nothing to open, or out of memory
    kSized,     // decoded straight into images sized before decoding
    kFellBack,  // began sized; the decoded length differed, finished growing
    kGrowing,   // the growing path from the start
};

struct SplitOutcome {
    LoopSplitImages images;
    SplitPath path = SplitPath::kFailed;
    std::vector<OggLinkReport> links;  // every link of the image and what became of it
};

// What SplitOggByLoopTags does, and which way it went. It starts on the
// growing path when the image is chained, or announces no length, or one
// out of proportion with the image's size, or one whose images cannot be
// had.
SplitOutcome SplitOggSized(const uint8_t* data, uint32_t size);

// The growing path alone: the reference for the sized one.
SplitOutcome SplitOggGrowing(const uint8_t* data, uint32_t size);

}  // namespace tornello
