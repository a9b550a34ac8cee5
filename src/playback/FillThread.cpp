#include "playback/FillThread.h"

#include <chrono>

#include "host/HostRuntime.h"
#include "playback/FillArithmetic.h"
#include "playback/GeneratedSamples.h"
#include "playback/Priming.h"
#include "wav/SampleBankGuard.h"

namespace tornello {
namespace {

struct FillContext {
    RunState& state;
    SampleContext context;
};

// Copies up to `count` bytes of the source's PCM into the ring. Returns -1
// when all came from the source, else the bytes r of the count that were
// not copied because the source ran out.
int32_t FillStep(FillContext& fill, int32_t source, int32_t count, int32_t size, int32_t offset) {
    RunState& state = fill.state;
    const uint8_t* sourceImage = HostGetSampleData(fill.context, source);
    uint8_t* mergedImage = HostGetSampleData(fill.context, state.mergedSample);
    if (sourceImage == nullptr || mergedImage == nullptr) return -1;

    const uint8_t* from = sourceImage + offset;
    uint8_t* ring = mergedImage + state.mergedDataOffset;
    const int32_t ringLength = state.mergedDataSize;
    const SourceSpan span = TakeFromSource(state.sourceReadPos, count, size);
    int32_t writePos = state.writePos;
    RingCopy(ring, ringLength, writePos, from + span.start, span.count);
    state.writePos = writePos;
    state.sourceReadPos = span.nextReadPos;
    return span.remainder;
}

// One cycle of the fill at a positive advance.
void WriteAdvance(FillContext& fill, int32_t advance) {
    RunState& state = fill.state;
    int32_t count = advance;
    const int32_t threshold = PrimedThreshold(state.introDataSize, state.mergedDataSize);
    if (state.fillState == kFillPrimed && state.playedBytes >= threshold) {
        state.fillState = state.introShorter > 0 ? kFillLoop : kFillIntro;
    }
    if (state.fillState == kFillIntro) {
        const int32_t rest =
            FillStep(fill, state.introSample, count, state.introDataSize, state.introDataOffset);
        if (rest >= 0) {
            state.fillState = kFillLoop;
            state.sourceReadPos = 0;
            count = rest;
        }
    }
    if (state.fillState == kFillLoop) {
        const int32_t rest = FillStep(fill, state.loopSample, count, state.mergedDataSize,
                                      state.mergedDataOffset);
        if (rest >= 0) {
            state.fillState = kFillIdle;
            state.generationActive = false;
        }
    }
    // Wraps rather than overflows past 2 GiB; only an intro of that size
    // could get there.
    state.playedBytes = static_cast<int32_t>(static_cast<uint32_t>(state.playedBytes) +
                                             static_cast<uint32_t>(advance));
}

// Ends the fill because the merged sample stopped or its data vanished.
void AbandonMergedSample(FillContext& fill, bool lost) {
    RunState& state = fill.state;
    HostStopSample(fill.context, state.mergedSample);
    HostDeleteSample(fill.context, state.mergedSample);
    NoteDeleted(state.mergedSample);
    state.mergedSample = 0;
    state.generationActive = false;
    state.fillState = lost ? kFillDataLost : kFillIdle;
    state.introShorter = 0;
}

// Length of a sample's stored image now, or 0 when the host has none.
uint32_t StoredLengthNow(SampleContext context, SampleHandle handle) {
    SampleInfoRecord info{};
    return HostGetSampleInfo(context, handle, &info) == 0 ? 0 : info.ImageLength();
}

// True when the images as they are stored now still hold the PCM where the
// merge recorded it. The host may have replaced one with a shorter image
// (another object's merge converting a shared source, or the game itself);
// copying by the old geometry would then read or write past its end.
bool GeometryStillFits(FillContext& fill) {
    RunState& state = fill.state;
    const MergeGeometry geometry{state.introDataOffset, state.introDataSize,
                                 state.mergedDataOffset, state.mergedDataSize};
    const StoredLengths lengths{StoredLengthNow(fill.context, state.mergedSample),
                                StoredLengthNow(fill.context, state.introSample),
                                StoredLengthNow(fill.context, state.loopSample)};
    return GeometryFits(geometry, lengths);
}

void RunCycle(FillContext& fill) {
    RunState& state = fill.state;
    // No sample is replaced or deleted under this cycle's copies.
    const auto copying = LockStoredImagesForCopying();
    const uint8_t* merged = HostGetSampleData(fill.context, state.mergedSample);
    const uint8_t* intro = HostGetSampleData(fill.context, state.introSample);
    const uint8_t* loop = HostGetSampleData(fill.context, state.loopSample);
    const bool lost =
        state.generationActive && (merged == nullptr || intro == nullptr || loop == nullptr ||
                                   !GeometryStillFits(fill));
    const bool stopped =
        state.mergedSample > 0 && HostIsSamplePlaying(fill.context, state.mergedSample) == 0;
    if (stopped || lost) AbandonMergedSample(fill, lost);

    if (!state.generationActive || HostIsSamplePaused(fill.context, state.mergedSample) != 0) {
        return;
    }
    const double bytesPerMs = BytesPerMillisecond(state.mergedByteRate);
    const int64_t total =
        MillisecondsToBytes(HostGetSampleDuration(fill.context, state.mergedSample), bytesPerMs);
    const int64_t cursor =
        MillisecondsToBytes(HostGetSamplePosition(fill.context, state.mergedSample), bytesPerMs);
    const int32_t advance =
        PlayAdvance(cursor, state.playedBytes, total, state.mergedDataSize, bytesPerMs);
    if (advance <= 0) return;
    WriteAdvance(fill, advance);
}

}  // namespace

void FillThread(RunState& state, const HostSnapshot& host) {
    FillContext fill{state, host.context};
    while (state.generationActive) {
        if (state.fill.StopRequested()) break;
        RunCycle(fill);
        if (state.fill.SleepUnlessStopped(std::chrono::milliseconds(1))) break;
    }
}

void StartFillThread(RunState& state, const HostSnapshot& host) {
    // mergeBusy is looked at under the control's lock: a merge claims it
    // and then stops the fill, so either this start sees the claim or the
    // merge sees the thread and waits for it.
    state.fill.Start([&state] { return !state.mergeBusy.load(); },
                     [&state, host] { FillThread(state, host); });
}

}  // namespace tornello
