#include "playback/FillThread.h"

#include <chrono>
#include <memory>

#include "bank/SampleBank.h"
#include "host/HostRuntime.h"
#include "playback/FillArithmetic.h"
#include "playback/MergedSample.h"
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
    // The images the ring was primed from, as they were then.
    ImageGeneration introGeneration = 0;
    ImageGeneration loopGeneration = 0;
    ImageGeneration mergedGeneration = 0;
    // Where the host stores them; a replaced image moves.
    const uint8_t* mergedImage = nullptr;
    const uint8_t* introImage = nullptr;
    const uint8_t* loopImage = nullptr;

    int32_t sourceReadPos = 0;
    int32_t playedBytes = 0;
    int32_t fillState = kFillIdle;
    int32_t introShorter = 0;
    int32_t writePos = 0;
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
    job.sourceReadPos = state.sourceReadPos;
    job.playedBytes = state.playedBytes;
    job.fillState = state.fillState;
    job.introShorter = state.introShorter;
    job.writePos = state.writePos;
    job.generationActive = state.generationActive;
    return job;
}

void HandBack(RunState& state, const FillJob& job) {
    state.sourceReadPos = job.sourceReadPos;
    state.playedBytes = job.playedBytes;
    state.introShorter = job.introShorter;
    state.writePos = job.writePos;
    state.fillState = job.fillState;
    state.generationActive = job.generationActive;
}

// The three stored images of one cycle, under the bank's reading rule.
struct CycleImages {
    uint8_t* merged;
    const uint8_t* intro;
    const uint8_t* loop;
};

// Copies up to `count` bytes of a source's PCM into the ring. Returns -1
// when all came from the source, else the bytes r of the count that were
// not copied because the source ran out.
int32_t FillStep(FillJob& job, uint8_t* ring, const uint8_t* source, int32_t count,
                 int32_t size) {
    const SourceSpan span = TakeFromSource(job.sourceReadPos, count, size);
    RingCopy(ring, job.geometry.mergedDataSize, job.writePos, source + span.start, span.count);
    job.sourceReadPos = span.nextReadPos;
    return span.remainder;
}

// One cycle of the fill at a positive advance.
void WriteAdvance(FillJob& job, RunState& state, const CycleImages& images, int32_t advance) {
    const MergeGeometry& geometry = job.geometry;
    uint8_t* ring = images.merged + geometry.mergedDataOffset;
    int32_t count = advance;
    const int32_t threshold = PrimedThreshold(geometry.introDataSize, geometry.mergedDataSize);
    if (job.fillState == kFillPrimed && job.playedBytes >= threshold) {
        job.fillState = job.introShorter > 0 ? kFillLoop : kFillIntro;
    }
    if (job.fillState == kFillIntro) {
        const int32_t rest = FillStep(job, ring, images.intro + geometry.introDataOffset, count,
                                      geometry.introDataSize);
        if (rest >= 0) {
            job.fillState = kFillLoop;
            job.sourceReadPos = 0;
            count = rest;
        }
    }
    if (job.fillState == kFillLoop) {
        const int32_t rest = FillStep(job, ring, images.loop + geometry.mergedDataOffset, count,
                                      geometry.mergedDataSize);
        if (rest >= 0) {
            job.fillState = kFillIdle;
            job.generationActive = false;
        }
    }
    state.fillState = job.fillState;
    // Wraps rather than overflows past 2 GiB; only an intro of that size
    // could get there.
    job.playedBytes = static_cast<int32_t>(static_cast<uint32_t>(job.playedBytes) +
                                           static_cast<uint32_t>(advance));
}

// Length of a sample's stored image now, or 0 when the host has none.
uint32_t StoredLengthNow(SampleContext context, SampleHandle handle) {
    SampleInfoRecord info{};
    return HostGetSampleInfo(context, handle, &info) == 0 ? 0 : info.ImageLength();
}

// True when the stored images are still the very ones the ring was primed
// from: the same generation (no replace by the module, for this object or
// another that shares a source), the same place (no replace by anyone
// else) and lengths that still hold the recorded PCM. Copying from another
// image would play another sound's bytes, or another format's, even when
// its length is the same.
bool StillTheSameImages(const FillJob& job, const CycleImages& images, SampleContext context) {
    if (images.merged == nullptr || images.intro == nullptr || images.loop == nullptr) {
        return false;
    }
    if (images.merged != job.mergedImage || images.intro != job.introImage ||
        images.loop != job.loopImage) {
        return false;
    }
    if (BankGeneration(job.merged) != job.mergedGeneration ||
        BankGeneration(job.intro) != job.introGeneration ||
        BankGeneration(job.loop) != job.loopGeneration) {
        return false;
    }
    const StoredLengths lengths{StoredLengthNow(context, job.merged),
                                StoredLengthNow(context, job.intro),
                                StoredLengthNow(context, job.loop)};
    return GeometryFits(job.geometry, lengths);
}

enum class CycleEnd { kGoOn, kSampleStopped, kDataLost };

CycleEnd RunCycle(FillJob& job, RunState& state, SampleContext context) {
    // No sample is replaced or deleted under this cycle's copies.
    const auto reading = LockBankForReading();
    const CycleImages images{HostGetSampleData(context, job.merged),
                             HostGetSampleData(context, job.intro),
                             HostGetSampleData(context, job.loop)};
    // Cheap look every cycle: an image gone or moved. The full check (the
    // generations and lengths too) is made right before a copy, the only
    // time a changed image could be heard.
    if (job.generationActive &&
        (images.merged != job.mergedImage || images.intro != job.introImage ||
         images.loop != job.loopImage || images.merged == nullptr ||
         images.intro == nullptr || images.loop == nullptr)) {
        return CycleEnd::kDataLost;
    }
    if (job.merged > 0 && HostIsSamplePlaying(context, job.merged) == 0) {
        return CycleEnd::kSampleStopped;
    }
    if (!job.generationActive || HostIsSamplePaused(context, job.merged) != 0) {
        return CycleEnd::kGoOn;
    }
    const double bytesPerMs = BytesPerMillisecond(job.geometry.mergedByteRate);
    const int64_t total =
        MillisecondsToBytes(HostGetSampleDuration(context, job.merged), bytesPerMs);
    const int64_t cursor =
        MillisecondsToBytes(HostGetSamplePosition(context, job.merged), bytesPerMs);
    const int32_t advance = PlayAdvance(cursor, job.playedBytes, total,
                                        job.geometry.mergedDataSize, bytesPerMs);
    if (advance <= 0) return CycleEnd::kGoOn;
    // The host may replace a sample at any moment of its own (the game
    // does it on the host's thread): the images are looked at once more
    // right before the copy, so that the copy uses what is stored now.
    const CycleImages now{HostGetSampleData(context, job.merged),
                          HostGetSampleData(context, job.intro),
                          HostGetSampleData(context, job.loop)};
    if (!StillTheSameImages(job, now, context)) return CycleEnd::kDataLost;
    WriteAdvance(job, state, now, advance);
    return CycleEnd::kGoOn;
}

// Ends the fill because the merged sample stopped or its data vanished:
// the sample is stopped and removed, outside the cycle's reading rule.
void Abandon(FillJob& job, RunState& state, SampleContext context, bool lost) {
    RemoveMergedSample(state, context);
    job.merged = 0;
    job.generationActive = false;
    job.fillState = lost ? kFillDataLost : kFillIdle;
    job.introShorter = 0;
}

void FillThread(RunState& state, SampleContext context, FillJob& job) {
    while (job.generationActive) {
        if (state.fill.StopRequested()) break;
        const CycleEnd end = RunCycle(job, state, context);
        if (end != CycleEnd::kGoOn) {
            Abandon(job, state, context, end == CycleEnd::kDataLost);
            break;
        }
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
