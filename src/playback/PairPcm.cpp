/*
 * Finds the intro's and loop's images for a merge, in the bank or in an open decode, and records
 * how much of the stream is already in place; PairFits then checks that result against the merge
 * geometry before anything is copied.
 */
#include "playback/PairPcm.h"

namespace tornello {

// A failed info query reads as length 0, so a vanished sample counts as empty.
uint32_t StoredLengthNow(SampleContext context, SampleHandle handle) {
    SampleInfoRecord info{};
    return HostGetSampleInfo(context, handle, &info) == 0 ? 0 : info.ImageLength();
}

PairPcm LocatePairPcm(SampleContext context, SampleHandle intro, SampleHandle loop,
                      PairStream* stream, const MergeGeometry& geometry, PairLengths lengths) {
    const bool readLengths = lengths == PairLengths::kRead;
    PairPcm pcm;
    // Without a stream both halves are read from the bank; with one, only a half the bank holds.
    pcm.introFromBank = stream == nullptr || stream->IntroInBank().held;
    pcm.loopFromBank = stream == nullptr || stream->LoopInBank().held;
    if (pcm.introFromBank) {
        pcm.intro = HostGetSampleData(context, intro);
        if (readLengths) pcm.introLength = StoredLengthNow(context, intro);
    } else {
        pcm.intro = stream->Intro().Image();
        pcm.introLength = stream->Intro().ImageSize();
    }
    if (pcm.loopFromBank) {
        pcm.loop = HostGetSampleData(context, loop);
        if (readLengths) pcm.loopLength = StoredLengthNow(context, loop);
    } else {
        pcm.loop = stream->Loop().Image();
        pcm.loopLength = stream->Loop().ImageSize();
    }
    // Widened to 64 bits, so sizes such as 3,000,000,000 plus 2,000,000,000 do not wrap.
    pcm.inPlace = stream != nullptr
                      ? stream->Decoded()
                      : static_cast<int64_t>(geometry.introDataSize) + geometry.mergedDataSize;
    return pcm;
}

bool PairFits(const MergeGeometry& geometry, uint32_t mergedLength, const PairPcm& pcm) {
    // A null image fails before the geometry is checked.
    return pcm.intro != nullptr && pcm.loop != nullptr &&
           GeometryFits(geometry, {mergedLength, pcm.introLength, pcm.loopLength});
}

}  // namespace tornello
