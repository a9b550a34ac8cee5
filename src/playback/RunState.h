// The per-object state of looped playback: sample handles, the geometry of
// the merged sample, the bookkeeping of the fill, the fill thread's control
// and the flags that keep actions, workers and the fill thread apart, and
// the cache of the Ogg loop-tag import.
//
// Threads, in the tags below: "host" is the host's thread (actions,
// HandleRunObject, DestroyRunObject, the store), "worker" a play or Ogg
// worker that holds mergeBusy, "fill" the fill thread. Fields that more
// than one thread touches are SharedField (plain loads and stores); the
// busy flags are tested and set in one atomic exchange.
//
// Ownership is shared and counted (RunStateRef): the object's RunData holds
// one reference, the store holds one for a parked state, and every worker
// holds one while it runs, so a state outlives each thread that uses it.
// The fill thread holds none: whoever stops it waits for its end, and the
// state's destructor stops it first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "playback/FillThreadControl.h"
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
    SharedField<int32_t> introSample{0};       // written: host, worker
    SharedField<int32_t> loopSample{0};        // written: host, worker
    SharedField<int32_t> sourceReadPos{0};     // written: host, worker (priming), fill
    SharedField<int32_t> playedBytes{0};       // written: host, worker (priming), fill
    SharedField<int32_t> fillState{kFillIdle}; // written: host, worker (priming), fill
    SharedField<int32_t> introShorter{0};      // written: host, worker (priming), fill
    SharedField<int32_t> writePos{0};          // written: host, worker (priming), fill
    SharedField<int32_t> mergedSample{0};      // written: host, worker, fill (removal)
    SharedField<bool> generationActive{false}; // written: host, worker, fill
    // The merge geometry, written by a merge (host or worker) while no fill
    // thread runs; read by the fill.
    SharedField<int32_t> introDataOffset{0};
    SharedField<int32_t> introDataSize{0};
    SharedField<int32_t> mergedDataOffset{0};
    SharedField<int32_t> mergedDataSize{0};
    // Bytes per second of the merged sample's PCM, from its format chunk
    // when the merge was built; the fill counts the play position with it.
    // 0 when unknown, which counts as 88200.
    SharedField<uint32_t> mergedByteRate{0};
    std::atomic<bool> mergeBusy{false};  // a merge (or an Ogg import's merge) runs
    std::atomic<bool> oggBusy{false};    // an Ogg loop-tag import runs
    SharedField<int32_t> oggSourceSample{-1};  // written: host, worker (mergeBusy held)
    SharedField<int32_t> oggIntroSample{0};
    SharedField<int32_t> oggLoopSample{0};

    // Set when the state's object is gone and nobody will play what a
    // running worker makes: the worker drops its result. Written: host.
    std::atomic<bool> cancelled{false};
    // Workers running for this state (for observers such as tests and
    // tools). Written: host (start), worker (end).
    std::atomic<int32_t> activeWorkers{0};
    // References held: the RunData's, the store's, the workers'.
    std::atomic<int32_t> references{1};

    // The fill thread of this state; declared last so that it is stopped
    // before any field it reads is destroyed.
    FillThreadControl fill;

    RunState();
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Worker: claims mergeBusy, waiting while another merge holds it; false,
    // without a claim, once the state is cancelled.
    bool WaitToClaimMerge();
    // Clears mergeBusy and wakes a worker waiting for it.
    void ReleaseMerge();
    // Host: marks the state cancelled and wakes a worker waiting for
    // mergeBusy, so that it gives up.
    void Cancel();

private:
    std::mutex mergeMutex_;
    std::condition_variable mergeReleased_;
};

// A counted reference to a RunState; the last one to go frees the state.
class RunStateRef {
public:
    RunStateRef() = default;
    // Takes over a reference already counted (the one a RunData holds).
    static RunStateRef Adopt(RunState* state) { return RunStateRef(state); }
    // Counts a new reference to a state that is alive.
    static RunStateRef Share(RunState* state) {
        if (state != nullptr) state->references.fetch_add(1, std::memory_order_relaxed);
        return RunStateRef(state);
    }
    RunStateRef(const RunStateRef& other) : RunStateRef(Share(other.state_)) {}
    RunStateRef(RunStateRef&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
    RunStateRef& operator=(RunStateRef other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~RunStateRef() { Reset(); }

    void Reset() {
        if (state_ != nullptr && state_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete state_;
        }
        state_ = nullptr;
    }
    // Gives up this reference without dropping its count (to a RunData).
    RunState* Release() {
        RunState* state = state_;
        state_ = nullptr;
        return state;
    }
    RunState* get() const { return state_; }
    RunState& operator*() const { return *state_; }
    RunState* operator->() const { return state_; }
    explicit operator bool() const { return state_ != nullptr; }

private:
    explicit RunStateRef(RunState* state) : state_(state) {}
    RunState* state_ = nullptr;
};

}  // namespace tornello
