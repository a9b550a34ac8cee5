#include "playback/FillThread.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "bank/SampleBank.h"
#include "host/HostRuntime.h"
#include "playback/FillArithmetic.h"
#include "playback/MergedSample.h"
#include "playback/PairPcm.h"
#include "playback/Priming.h"

namespace tornello {
namespace {

// Everything the fill needs, copied from the RunState when the fill starts
// (while no merge runs) and handed back when it ends. Only fillState is
// published while it runs, for the expression.
struct FillJob {
    SampleHandle merged = 0;
    SampleHandle intro = 0;
    SampleHandle loop = 0;
    MergeGeometry geometry;
    // The images the ring is filled from, as they were when it was primed
    // (or when a decode that ran while it played put them into the bank).
    ImageGeneration introGeneration = 0;
    ImageGeneration loopGeneration = 0;
    ImageGeneration mergedGeneration = 0;
    // Where the host stores them; a replaced image moves.
    const uint8_t* mergedImage = nullptr;
    const uint8_t* introImage = nullptr;
    const uint8_t* loopImage = nullptr;
    // The decode of a source that is not yet in the bank, or null.
    std::shared_ptr<PairStream> stream;

    int32_t sourceReadPos = 0;
    int32_t playedBytes = 0;
    int32_t fillState = kFillIdle;
    int32_t introShorter = 0;
    int32_t writePos = 0;
    int64_t written = 0;  // stream bytes in the ring
    int64_t heard = 0;    // stream bytes played
    int32_t owed = 0;     // bytes of the played advance not yet written
    bool generationActive = false;
};

FillJob TakeJob(const RunState& state, SampleContext context) {
    FillJob job;
    job.merged = state.mergedSample;
    job.intro = state.introSample;
    job.loop = state.loopSample;
    job.geometry = RecordedGeometry(state);
    job.introGeneration = state.introGeneration;
    job.loopGeneration = state.loopGeneration;
    job.mergedGeneration = state.mergedGeneration;
    job.mergedImage = HostGetSampleData(context, job.merged);
    job.introImage = HostGetSampleData(context, job.intro);
    job.loopImage = HostGetSampleData(context, job.loop);
    job.stream = state.stream;
    job.sourceReadPos = state.sourceReadPos;
    job.playedBytes = state.playedBytes;
    job.fillState = state.fillState;
    job.introShorter = state.introShorter;
    job.writePos = state.writePos;
    job.written = state.streamWritten;
    job.heard = state.streamHeard;
    job.owed = state.fillOwed;
    job.generationActive = state.generationActive;
    return job;
}

void HandBack(RunState& state, FillJob& job) {
    state.sourceReadPos = job.sourceReadPos;
    state.playedBytes = job.playedBytes;
    state.introShorter = job.introShorter;
    state.writePos = job.writePos;
    state.streamWritten = job.written;
    state.streamHeard = job.heard;
    state.fillOwed = job.owed;
    state.introGeneration = job.introGeneration;
    state.loopGeneration = job.loopGeneration;
    state.stream = std::move(job.stream);
    state.fillState = job.fillState;
    state.generationActive = job.generationActive;
}

int64_t StreamEnd(const MergeGeometry& geometry) {
    return static_cast<int64_t>(geometry.introDataSize) + geometry.mergedDataSize;
}

// What one step of the fill did with a source.
struct StepResult {
    int32_t rest = -1;     // -1: all bytes came from the source; else the bytes it lacked
    bool waiting = false;  // stopped at bytes not yet decoded
};

// Copies up to `count` bytes of a source's PCM into the ring, no further
// than the `available` bytes that are decoded. Bytes not yet decoded are
// owed: the next cycle writes them first.
StepResult FillStep(FillJob& job, uint8_t* ring, const uint8_t* source, int32_t count,
                    int32_t size, int64_t available) {
    const SourceSpan span = TakeFromSource(job.sourceReadPos, count, size);
    const int32_t ringLength = job.geometry.mergedDataSize;
    if (span.start + static_cast<int64_t>(span.count) > available) {
        const int32_t can =
            static_cast<int32_t>(std::clamp<int64_t>(available - span.start, 0, span.count));
        RingCopy(ring, ringLength, job.writePos, source + span.start, can);
        job.sourceReadPos = span.start + can;
        job.written += can;
        job.owed = count - can;
        return {-1, true};
    }
    RingCopy(ring, ringLength, job.writePos, source + span.start, span.count);
    job.sourceReadPos = span.nextReadPos;
    job.written += span.count;
    return {span.remainder, false};
}

// Writes the stream bytes that are decoded and not yet in the ring's first
// pass, ahead of the player: a merged sample that began to play from the
// first decoded part of its stream.
void WriteHead(FillJob& job, uint8_t* ring, const PairPcm& pcm) {
    const MergeGeometry& geometry = job.geometry;
    const int32_t length = geometry.mergedDataSize;
    if (job.written >= length) return;
    const int64_t to = std::min<int64_t>(length, pcm.inPlace);
    if (to <= job.written) return;
    CopyHead(ring, pcm.intro + geometry.introDataOffset, pcm.loop + geometry.mergedDataOffset,
             geometry.introDataSize, length, static_cast<int32_t>(job.written),
             static_cast<int32_t>(to));
    job.written = to;
    if (to == length) {
        const PrimedPositions positions = PositionsAfterHead(geometry.introDataSize, length);
        job.writePos = positions.writePos;
        job.sourceReadPos = positions.sourceReadPos;
        job.introShorter = positions.introShorter;
    }
}

// One cycle of the fill at a positive advance: the bytes just played are
// rewritten with the stream bytes due one ring length later.
void WriteAdvance(FillJob& job, RunState& state, uint8_t* ring, const PairPcm& pcm,
                  int32_t advance) {
    const MergeGeometry& geometry = job.geometry;
    const int32_t threshold = PrimedThreshold(geometry.introDataSize, geometry.mergedDataSize);
    if (job.fillState == kFillPrimed && job.playedBytes >= threshold &&
        job.written >= geometry.mergedDataSize) {
        job.fillState = job.introShorter > 0 ? kFillLoop : kFillIntro;
    }
    int32_t count = advance;
    if (job.fillState == kFillIntro || job.fillState == kFillLoop) {
        count += job.owed;
        job.owed = 0;
    }
    StepResult step;
    if (job.fillState == kFillIntro) {
        step = FillStep(job, ring, pcm.intro + geometry.introDataOffset, count,
                        geometry.introDataSize, std::min<int64_t>(pcm.inPlace, geometry.introDataSize));
        if (!step.waiting && step.rest >= 0) {
            job.fillState = kFillLoop;
            job.sourceReadPos = 0;
            count = step.rest;
        }
    }
    if (job.fillState == kFillLoop && !step.waiting) {
        step = FillStep(job, ring, pcm.loop + geometry.mergedDataOffset, count,
                        geometry.mergedDataSize, pcm.inPlace - geometry.introDataSize);
        if (!step.waiting && step.rest >= 0) {
            job.fillState = kFillIdle;
            job.generationActive = false;
        }
    }
    state.fillState = job.fillState;
    // Wraps rather than overflows past 2 GiB; only an intro of that size
    // could get there.
    job.playedBytes = static_cast<int32_t>(static_cast<uint32_t>(job.playedBytes) +
                                           static_cast<uint32_t>(advance));
    job.heard += advance;
}

// True when the images the cycle would copy from and into are where they
// were: the merged sample, and each source that is read from the bank.
bool SamePlaces(const FillJob& job, const uint8_t* merged, const PairPcm& pcm) {
    if (merged == nullptr || merged != job.mergedImage) return false;
    if (pcm.introFromBank && (pcm.intro == nullptr || pcm.intro != job.introImage)) return false;
    if (pcm.loopFromBank && (pcm.loop == nullptr || pcm.loop != job.loopImage)) return false;
    return true;
}

// True when the stored images are still the very ones the ring is filled
// from: the same place, the same generation (no replace by the module, for
// this object or another that shares a source) and lengths that still
// hold the recorded PCM. Copying from another image would play another
// sound's bytes, or another format's, even when its length is the same.
bool StillTheSameImages(const FillJob& job, const uint8_t* merged, const PairPcm& pcm,
                        SampleContext context) {
    if (!SamePlaces(job, merged, pcm)) return false;
    if (BankGeneration(job.merged) != job.mergedGeneration) return false;
    if (pcm.introFromBank && BankGeneration(job.intro) != job.introGeneration) return false;
    if (pcm.loopFromBank && BankGeneration(job.loop) != job.loopGeneration) return false;
    return PairFits(job.geometry, StoredLengthNow(context, job.merged), pcm);
}

// How close the player may come to bytes not yet written before the fill
// gives up: the host mixes a little ahead of the position it reports.
int64_t LateMargin(const MergeGeometry& geometry) {
    const double bytesPerMs = BytesPerMillisecond(geometry.mergedByteRate);
    const int64_t margin = static_cast<int64_t>(30 * bytesPerMs);
    return std::min<int64_t>(margin, geometry.mergedDataSize / 4);
}

// The decode has fallen behind the player: once it has played `advance`
// more bytes, the bytes it is about to play are not written yet, and it
// would play the ring's stale bytes. Only a fill that waits for its decode
// can get there; one whose whole stream is decoded writes each byte about
// a ring length ahead of the player.
bool FallenBehind(const FillJob& job, int32_t advance) {
    const bool waiting = job.written < job.geometry.mergedDataSize || job.owed > 0;
    if (!waiting || job.written >= StreamEnd(job.geometry)) return false;
    return job.heard + advance + LateMargin(job.geometry) >= job.written;
}

enum class CycleEnd { kGoOn, kSampleStopped, kDataLost };

CycleEnd RunCycle(FillJob& job, RunState& state, SampleContext context) {
    // No sample is replaced or deleted under this cycle's copies.
    const auto reading = LockBankForReading();
    uint8_t* merged = HostGetSampleData(context, job.merged);
    const PairPcm pcm = LocatePairPcm(context, job.intro, job.loop, job.stream.get(),
                                      job.geometry, PairLengths::kSkip);
    // Cheap look every cycle: an image gone or moved. The full check (the
    // generations and lengths too) is made right before a copy, the only
    // time a changed image could be heard.
    if (job.generationActive && !SamePlaces(job, merged, pcm)) return CycleEnd::kDataLost;
    if (job.merged > 0 && HostIsSamplePlaying(context, job.merged) == 0) {
        return CycleEnd::kSampleStopped;
    }
    if (!job.generationActive) return CycleEnd::kGoOn;
    int32_t advance = 0;
    if (HostIsSamplePaused(context, job.merged) == 0) {
        const double bytesPerMs = BytesPerMillisecond(job.geometry.mergedByteRate);
        const int64_t total =
            MillisecondsToBytes(HostGetSampleDuration(context, job.merged), bytesPerMs);
        const int64_t cursor =
            MillisecondsToBytes(HostGetSamplePosition(context, job.merged), bytesPerMs);
        advance = std::max(0, PlayAdvance(cursor, job.playedBytes, total,
                                          job.geometry.mergedDataSize, bytesPerMs));
    }
    const bool headToWrite =
        job.written < job.geometry.mergedDataSize && pcm.inPlace > job.written;
    if (advance == 0 && !headToWrite) return CycleEnd::kGoOn;
    if (advance > 0 && FallenBehind(job, advance)) return CycleEnd::kDataLost;
    // The host may replace a sample at any moment of its own (the game
    // does it on the host's thread): the images are looked at once more
    // right before the copy, so that the copy uses what is stored now.
    uint8_t* mergedNow = HostGetSampleData(context, job.merged);
    const PairPcm now =
        LocatePairPcm(context, job.intro, job.loop, job.stream.get(), job.geometry);
    if (!StillTheSameImages(job, mergedNow, now, context)) return CycleEnd::kDataLost;
    uint8_t* ring = mergedNow + job.geometry.mergedDataOffset;
    WriteHead(job, ring, now);
    if (advance > 0) WriteAdvance(job, state, ring, now, advance);
    return CycleEnd::kGoOn;
}

// The PCM one decode step delivers: whole frames, some 46 ms of CD audio,
// about a tenth of a millisecond of Ogg Vorbis decoding here. A stop (a
// restart, a destroy) waits for the step under way, so steps stay short.
uint32_t DecodeChunk(const PairStream& stream) {
    return std::max<uint32_t>(1, stream.Format().blockAlign) * 2048;
}

// Decodes the next chunk of a stream that is still being decoded, and
// puts every source decoded whole into the bank; from then on the fill
// reads it there. False when a source can no longer be had.
bool DecodeAndSettle(FillJob& job, RunState& state, SampleContext context) {
    if (!job.stream) return true;
    PairStream& stream = *job.stream;
    if (!stream.Done()) stream.DecodeMore(DecodeChunk(stream));
    if (!stream.Settle(context)) return false;
    if (stream.IntroSettled().held) {
        job.introImage = stream.IntroSettled().place;
        job.introGeneration = stream.IntroSettled().generation;
    }
    if (stream.LoopSettled().held) {
        job.loopImage = stream.LoopSettled().place;
        job.loopGeneration = stream.LoopSettled().generation;
    }
    if (stream.Settled()) {
        job.stream.reset();
        state.decodingWhilePlaying = false;
    }
    return true;
}

// Ends the fill because the merged sample stopped or its data vanished:
// the sample is stopped and removed, outside the cycle's reading rule. A
// merged sample that merely stopped leaves its sources converted, as a
// decode made before it played would have: the decode is finished first.
void Abandon(FillJob& job, RunState& state, SampleContext context, bool lost) {
    RemoveMergedSample(state, context);
    job.merged = 0;
    job.generationActive = false;
    job.fillState = lost ? kFillDataLost : kFillIdle;
    job.introShorter = 0;
    job.owed = 0;
    if (lost) job.stream.reset();
    while (job.stream && !state.fill.StopRequested()) {
        if (!DecodeAndSettle(job, state, context)) job.stream.reset();
    }
    if (!job.stream) state.decodingWhilePlaying = false;
}

void FillThread(RunState& state, SampleContext context, FillJob& job) {
    while (job.generationActive) {
        if (state.fill.StopRequested()) break;
        CycleEnd end = RunCycle(job, state, context);
        if (end == CycleEnd::kGoOn && !DecodeAndSettle(job, state, context)) end = CycleEnd::kDataLost;
        if (end != CycleEnd::kGoOn) {
            Abandon(job, state, context, end == CycleEnd::kDataLost);
            break;
        }
        // A decode still under way goes on at once; the player waits for
        // nobody.
        if (job.stream && !job.stream->Done()) continue;
        if (state.fill.SleepUnlessStopped(std::chrono::milliseconds(1))) break;
    }
    HandBack(state, job);
}

}  // namespace

void StartFillThread(RunState& state, const HostSnapshot& host) {
    auto job = std::make_shared<FillJob>();
    const SampleContext context = host.context;
    // The job is taken under the control's lock while no merge holds
    // mergeBusy: a merge claims it and then stops the fill, so either this
    // start sees the claim or the merge sees the thread, waits for it and
    // gets the job back before it changes anything.
    state.fill.Start(
        [&state, &job, context] {
            if (state.mergeBusy.load()) return false;
            *job = TakeJob(state, context);
            return true;
        },
        [&state, job, context] { FillThread(state, context, *job); });
}

}  // namespace tornello
