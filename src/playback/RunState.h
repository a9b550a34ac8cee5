// The per-object state of looped playback: sample handles, the geometry of
// the merged sample, the bookkeeping of the fill, the thread handle and
// flags that keep actions, workers and the fill thread apart, and the cache
// of the Ogg loop-tag import.
//
// Who writes what: the host's thread (actions, HandleRunObject,
// DestroyRunObject), the play and Ogg workers (merge and import fields) and
// the fill thread (fill fields) all reach one RunState. Fields shared that
// way are SharedField (plain loads and stores); the two busy flags are
// tested and set in one atomic exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "playback/SharedField.h"

namespace tornello {

// Values of fillState, also the value of getGeneratingStatus.
enum FillStateValue : int32_t {
    kFillIdle = 0,        // nothing to fill, or the fill is done
    kFillPrimed = 1,      // primed; waits until a quarter has been played
    kFillIntro = 2,       // streaming the rest of the intro
    kFillLoop = 3,        // streaming the loop
    kFillDataLost = -1,   // stored data vanished during the fill
};

struct RunState {
    SharedField<int32_t> introSample{0};
    SharedField<int32_t> loopSample{0};
    SharedField<int32_t> sourceReadPos{0};
    SharedField<int32_t> playedBytes{0};
    SharedField<int32_t> fillState{kFillIdle};
    SharedField<int32_t> introShorter{0};
    SharedField<int32_t> writePos{0};
    SharedField<int32_t> mergedSample{0};
    SharedField<bool> generationActive{false};
    SharedField<int32_t> introDataOffset{0};
    SharedField<int32_t> introDataSize{0};
    SharedField<int32_t> mergedDataOffset{0};
    SharedField<int32_t> mergedDataSize{0};
    // Bytes per second of the merged sample's PCM, from its format chunk
    // when the merge was built; the fill counts the play position with it.
    // 0 when unknown, which counts as 88200.
    SharedField<uint32_t> mergedByteRate{0};
    // The running fill thread; null when none runs. The fill thread clears
    // it as its last access to this record.
    SharedField<std::thread*> fillThread{nullptr};
    SharedField<uint32_t> fillThreadId{0};
    SharedField<bool> stopRequested{false};
    std::atomic<bool> mergeBusy{false};
    std::atomic<bool> oggBusy{false};
    SharedField<int32_t> oggSourceSample{-1};
    SharedField<int32_t> oggIntroSample{0};
    SharedField<int32_t> oggLoopSample{0};

    // Owner of the fill thread object, touched only on the host's thread:
    // joined before a new fill thread starts and before the state is freed
    // or stored.
    std::unique_ptr<std::thread> fillThreadObject;

    // Detached workers (play and Ogg) that may still use this record and
    // its run object. A worker is counted before it starts and uncounts
    // itself as its very last access; DestroyRunObject waits for zero, so
    // neither the record nor the host's RunData goes away under a worker.
    std::atomic<int32_t> activeWorkers{0};

    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    // A fill thread that has cleared fillThread is about to return; join it
    // so that no thread object is left joinable.
    ~RunState() {
        if (fillThreadObject && fillThreadObject->joinable()) fillThreadObject->join();
    }
};

}  // namespace tornello
