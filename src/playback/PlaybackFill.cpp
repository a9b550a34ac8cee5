// One cycle of a playback's fill: the bytes just played are rewritten with
// the stream bytes due one ring length later, and a ring whose first pass
// is still being decoded is written ahead of the player. Every function
// here runs on the fill thread with the ring lock held.
#include <algorithm>

#include "playback/FillArithmetic.h"
#include "playback/Playback.h"

namespace tornello {
namespace {

int64_t StreamEnd(const MergeGeometry& geometry) {
    return static_cast<int64_t>(geometry.introDataSize) + geometry.mergedDataSize;
}

// The least margin kept between the player and bytes not yet written: the
// host mixes a little ahead of the position it reports.
constexpr int64_t kLeastMarginMs = 30;

}  // namespace

struct Playback::StepResult {
    int32_t rest = -1;     // -1: all bytes came from the source; else the bytes it lacked
    bool waiting = false;  // stopped at bytes not yet decoded
};

// Copies up to `count` bytes of a source's PCM into the ring, no further
// than the `available` bytes that are decoded. Bytes not yet decoded are
// owed: the next cycle writes them first.
Playback::StepResult Playback::FillStep(uint8_t* ring, const uint8_t* source, int32_t count,
                                        int32_t size, int64_t available) {
    const SourceSpan span = TakeFromSource(sourceReadPos_, count, size);
    const int32_t ringLength = geometry_.mergedDataSize;
    if (span.start + static_cast<int64_t>(span.count) > available) {
        const int32_t can =
            static_cast<int32_t>(std::clamp<int64_t>(available - span.start, 0, span.count));
        RingCopy(ring, ringLength, writePos_, source + span.start, can);
        sourceReadPos_ = span.start + can;
        written_ += can;
        owed_ = count - can;
        return {-1, true};
    }
    RingCopy(ring, ringLength, writePos_, source + span.start, span.count);
    sourceReadPos_ = span.nextReadPos;
    written_ += span.count;
    return {span.remainder, false};
}

// Writes the stream bytes that are decoded and not yet in the ring's first
// pass, ahead of the player: a merged sample that began to play from the
// first decoded part of its stream.
void Playback::WriteHead(uint8_t* ring, const PairPcm& pcm) {
    const int32_t length = geometry_.mergedDataSize;
    if (written_ >= length) return;
    const int64_t to = std::min<int64_t>(length, pcm.inPlace);
    if (to <= written_) return;
    CopyHead(ring, pcm.intro + geometry_.introDataOffset, pcm.loop + geometry_.mergedDataOffset,
             geometry_.introDataSize, length, static_cast<int32_t>(written_),
             static_cast<int32_t>(to));
    written_ = to;
    if (to == length) {
        const PrimedPositions positions = PositionsAfterHead(geometry_.introDataSize, length);
        writePos_ = positions.writePos;
        sourceReadPos_ = positions.sourceReadPos;
        introShorter_ = positions.introShorter;
    }
}

// One cycle at a positive advance: the bytes just played are rewritten
// with the stream bytes due one ring length later.
void Playback::WriteAdvance(uint8_t* ring, const PairPcm& pcm, int32_t advance) {
    const int32_t threshold = PrimedThreshold(geometry_.introDataSize, geometry_.mergedDataSize);
    int32_t state = fillState_;
    if (state == kFillPrimed && playedBytes_ >= threshold && written_ >= geometry_.mergedDataSize) {
        state = introShorter_ > 0 ? kFillLoop : kFillIntro;
    }
    int32_t count = advance;
    if (state == kFillIntro || state == kFillLoop) {
        count += owed_;
        owed_ = 0;
    }
    StepResult step;
    if (state == kFillIntro) {
        step = FillStep(ring, pcm.intro + geometry_.introDataOffset, count,
                        geometry_.introDataSize,
                        std::min<int64_t>(pcm.inPlace, geometry_.introDataSize));
        if (!step.waiting && step.rest >= 0) {
            state = kFillLoop;
            sourceReadPos_ = 0;
            count = step.rest;
        }
    }
    if (state == kFillLoop && !step.waiting) {
        step = FillStep(ring, pcm.loop + geometry_.mergedDataOffset, count,
                        geometry_.mergedDataSize, pcm.inPlace - geometry_.introDataSize);
        if (!step.waiting && step.rest >= 0) {
            state = kFillIdle;
            generationActive_ = false;
        }
    }
    fillState_ = state;
    // Wraps rather than overflows past 2 GiB; only an intro of that size
    // could get there.
    playedBytes_ = static_cast<int32_t>(static_cast<uint32_t>(playedBytes_) +
                                        static_cast<uint32_t>(advance));
    heard_ += advance;
}

// True when the images the cycle would copy from and into are where they
// were: the merged sample, and each source that is read from the bank.
bool Playback::SamePlaces(const uint8_t* merged, const PairPcm& pcm) const {
    if (merged == nullptr || merged != mergedImage_) return false;
    if (pcm.introFromBank && (pcm.intro == nullptr || pcm.intro != introImage_)) return false;
    if (pcm.loopFromBank && (pcm.loop == nullptr || pcm.loop != loopImage_)) return false;
    return true;
}

// True when the stored images are still the very ones the ring is filled
// from: the same place, the same generation (no replace by the module, for
// this object or another that shares a source) and lengths that still
// hold the recorded PCM. A source still being decoded is read from the
// playback's own image, which nothing else changes; once stored, from the
// bank, as a source converted first is.
bool Playback::StillTheSameImages(const uint8_t* merged, const PairPcm& pcm) const {
    if (!SamePlaces(merged, pcm)) return false;
    if (BankGeneration(Merged()) != mergedGeneration_) return false;
    if (pcm.introFromBank && BankGeneration(intro_) != introGeneration_) return false;
    if (pcm.loopFromBank && BankGeneration(loop_) != loopGeneration_) return false;
    return PairFits(geometry_, StoredLengthNow(host_.context, Merged()), pcm);
}

// The decode has fallen behind the player: were the player to move once
// more by as much as it ever moved between two looks, it would reach bytes
// not yet written, and play the ring's stale bytes. The margin follows the
// host's clock as this fill has seen it (its frames may be long), so the
// fill gives up before the player gets there, not after. Only a fill that
// waits for its decode can get there.
bool Playback::FallenBehind(int32_t advance) const {
    const bool waiting = written_ < geometry_.mergedDataSize || owed_ > 0;
    if (!waiting || written_ >= StreamEnd(geometry_)) return false;
    const double bytesPerMs = BytesPerMillisecond(geometry_.mergedByteRate);
    const int64_t least = static_cast<int64_t>(kLeastMarginMs * bytesPerMs);
    // One stall (a tick that came very late) does not make every later
    // look fear a step as long: a step counts for a head's worth at most.
    const int64_t head = static_cast<int64_t>(kHeadMilliseconds * bytesPerMs);
    const int64_t step = std::min<int64_t>(largestStep_, head) + OneMillisecondOfBytes(bytesPerMs);
    // Never a margin the fill could not keep: the ring runs one length ahead.
    const int64_t margin =
        std::min<int64_t>(std::max(least, step), geometry_.mergedDataSize / 2);
    return heard_ + advance + margin >= written_;
}

Playback::CycleEnd Playback::RunCycle() {
    const SampleContext context = host_.context;
    const SampleHandle merged = Merged();
    // No sample is replaced or deleted under this cycle's copies.
    const auto reading = LockBankForReading();
    // A stop asked before a replace or delete of what this cycle reads is
    // seen here, under the bank's rule: the cycle then copies nothing.
    if (StopRequested()) return CycleEnd::kGoOn;
    uint8_t* mergedImage = HostGetSampleData(context, merged);
    const PairPcm pcm = LocatePcm(PairLengths::kSkip);
    // Cheap look every cycle: an image gone or moved. The full check (the
    // generations and lengths too) is made right before a copy, the only
    // time a changed image could be heard.
    if (!SamePlaces(mergedImage, pcm)) return CycleEnd::kDataLost;
    if (merged > 0 && HostIsSamplePlaying(context, merged) == 0) return CycleEnd::kSampleStopped;
    int32_t advance = 0;
    if (HostIsSamplePaused(context, merged) == 0) {
        const double bytesPerMs = BytesPerMillisecond(geometry_.mergedByteRate);
        const int64_t total = MillisecondsToBytes(HostGetSampleDuration(context, merged), bytesPerMs);
        const int64_t cursor =
            MillisecondsToBytes(HostGetSamplePosition(context, merged), bytesPerMs);
        advance = std::max(
            0, PlayAdvance(cursor, playedBytes_, total, geometry_.mergedDataSize, bytesPerMs));
    }
    largestStep_ = std::max(largestStep_, advance);
    const bool headToWrite = written_ < geometry_.mergedDataSize && pcm.inPlace > written_;
    if (advance == 0 && !headToWrite) return CycleEnd::kGoOn;
    if (advance > 0 && FallenBehind(advance)) return CycleEnd::kDataLost;
    // The host may replace a sample at any moment of its own (the game
    // does it on the host's thread): the images are looked at once more
    // right before the copy, so that the copy uses what is stored now.
    uint8_t* mergedNow = HostGetSampleData(context, merged);
    const PairPcm now = LocatePcm(PairLengths::kRead);
    if (!StillTheSameImages(mergedNow, now)) return CycleEnd::kDataLost;
    uint8_t* ring = mergedNow + geometry_.mergedDataOffset;
    WriteHead(ring, now);
    if (advance > 0) WriteAdvance(ring, now, advance);
    return CycleEnd::kGoOn;
}

}  // namespace tornello
