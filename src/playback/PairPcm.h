// Where priming and the fill read the bytes of the stream the listener
// hears: the bank's stored images of the intro and the loop, or, for a
// source that is still being decoded while the music plays, the image
// that its decode writes. No host calls are made here beyond reading the
// stored images' places and lengths.
#pragma once

#include <cstdint>

#include "host/HostRuntime.h"
#include "playback/PairStream.h"
#include "playback/Priming.h"

namespace tornello {

struct PairPcm {
    const uint8_t* intro = nullptr;  // the intro's stored image, or its decode's
    const uint8_t* loop = nullptr;   // the loop's
    uint32_t introLength = 0;        // lengths of those images
    uint32_t loopLength = 0;
    bool introFromBank = true;
    bool loopFromBank = true;
    int64_t inPlace = 0;  // stream bytes that can be read (the intro, then the loop)
};

// Whether LocatePairPcm asks the host for the stored images' lengths: only
// a check that the geometry fits them needs them.
enum class PairLengths { kSkip, kRead };

// [any & bank read] The pair's images: from the bank where `stream` is
// null or has put the source into the bank, else the stream's own. `geometry` gives the sizes.
PairPcm LocatePairPcm(SampleContext context, SampleHandle intro, SampleHandle loop,
                      PairStream* stream, const MergeGeometry& geometry,
                      PairLengths lengths = PairLengths::kRead);

// [any] True when every copy stays inside the images: GeometryFits with the
// merged sample's stored length and the pair's image lengths.
bool PairFits(const MergeGeometry& geometry, uint32_t mergedLength, const PairPcm& pcm);

// [any] Length of a sample's stored image now, or 0 when the host has none.
uint32_t StoredLengthNow(SampleContext context, SampleHandle handle);

}  // namespace tornello
