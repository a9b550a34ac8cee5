// The per-object state of looped playback: sample handles, the geometry of
// the merged sample, the bookkeeping of the fill, the fill thread's control
// and the flags that keep actions, workers and the fill thread apart, and
// the cache of the Ogg loop-tag import.
//
// Threads, in the tags below (the vocabulary of HostRuntime.h): [host] the
// host's thread (actions, HandleRunObject, DestroyRunObject, the store),
// [worker] a play or Ogg worker, [fill] the fill thread; "merge claimed"
// means with mergeBusy held, which the host's thread or a worker may hold.
// Fields that more than one thread touches are SharedField (plain loads
// and stores); the busy flags are tested and set in one atomic exchange.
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
#include <functional>
#include <memory>
#include <mutex>

#include "playback/FillThreadControl.h"
#include "playback/MusicLife.h"
#include "playback/PairStream.h"
#include "playback/PlaybackStatus.h"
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
    // Tags: who writes each field, and when (see HostRuntime.h for the
    // vocabulary). "while no fill runs": the fill thread works on a copy
    // of the fill fields (its job) and hands them back when it ends, so
    // these are written by others only after state.fill.Stop().
    SharedField<int32_t> introSample{0};       // [host & merge claimed | worker]
    SharedField<int32_t> loopSample{0};        // [host & merge claimed | worker]
    SharedField<int32_t> sourceReadPos{0};     // [merge claimed | fill at its end]
    SharedField<int32_t> playedBytes{0};       // [merge claimed | fill at its end]
    SharedField<int32_t> fillState{kFillIdle}; // [merge claimed | fill]: read by the expression
    SharedField<int32_t> introShorter{0};      // [merge claimed | fill at its end]
    SharedField<int32_t> writePos{0};          // [merge claimed | fill at its end]
    SharedField<int32_t> mergedSample{0};      // [merge claimed | fill, removing it]
    SharedField<bool> generationActive{false}; // [merge claimed | fill at its end]
    // Where the fill stands in the stream the listener hears (the intro,
    // then the loop): stream bytes written into the ring, stream bytes
    // played, and bytes of the played advance still to be written because
    // their source is still being decoded. [merge claimed | fill at its end]
    SharedField<int64_t> streamWritten{0};
    SharedField<int64_t> streamHeard{0};
    SharedField<int32_t> fillOwed{0};
    // The decode of a pair that plays while it is decoded; null for a pair
    // decoded whole first, and once both its images are in the bank.
    // [merge claimed | fill at its end]
    std::shared_ptr<PairStream> stream;
    // A decode runs while the music plays: its sources are not yet stored
    // whole in the bank. For observers (tests, tools): [merge claimed | fill].
    SharedField<bool> decodingWhilePlaying{false};
    // The last merge about to play began without decoding its sources
    // whole first. For observers: [merge claimed].
    SharedField<bool> startedWhileDecoding{false};
    // The merge geometry, written with the merge claimed while no fill
    // runs; copied into the fill's job when a fill starts.
    SharedField<int32_t> introDataOffset{0};
    SharedField<int32_t> introDataSize{0};
    SharedField<int32_t> mergedDataOffset{0};
    SharedField<int32_t> mergedDataSize{0};
    // Bytes per second of the merged sample's PCM, from its format chunk
    // when the merge was built; the fill counts the play position with it.
    // 0 when unknown, which counts as 88200.
    SharedField<uint32_t> mergedByteRate{0};
    // Generations of the three stored images when they were primed from: a
    // fill that finds another generation stored ends as data lost.
    SharedField<uint32_t> introGeneration{0};
    SharedField<uint32_t> loopGeneration{0};
    SharedField<uint32_t> mergedGeneration{0};
    // A merge (or an Ogg import's merge) runs: [host | worker], claimed in
    // one atomic exchange, cleared by whoever claimed it.
    std::atomic<bool> mergeBusy{false};
    // An Ogg loop-tag import runs: claimed [host], cleared [host | worker].
    std::atomic<bool> oggBusy{false};
    // The Ogg cache: [host & merge claimed | worker & merge claimed].
    SharedField<int32_t> oggSourceSample{-1};
    SharedField<int32_t> oggIntroSample{0};
    SharedField<int32_t> oggLoopSample{0};

    // Who may hear the music (MusicLife.h): moved by [host] (park, adopt,
    // end); asked by [worker] before it plays.
    MusicLife life;
    // Workers running for this state, for observers such as tests and
    // tools: [host] at the start, [worker] at the end.
    std::atomic<int32_t> activeWorkers{0};
    // References held: the RunData's, the store's, the workers' [any].
    std::atomic<int32_t> references{1};

    // The fill thread of this state; declared last so that it is stopped
    // before any field it reads is destroyed.
    FillThreadControl fill;

    RunState() = default;
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // [worker] Claims mergeBusy, waiting while another merge holds it;
    // false, without a claim, once nothing of the state will sound again.
    bool WaitToClaimMerge();
    // [any] Clears mergeBusy and wakes a worker waiting for it.
    void ReleaseMerge();
    // [host] Nothing of this state sounds any more (MusicLife::End);
    // `stop` runs under the music lock. Wakes a worker waiting for
    // mergeBusy, so that it gives up.
    void End(const std::function<void()>& stop = {});
    // [any] The state's object is destroyed, or its stored state let go.
    bool Cancelled() const { return life.Gone(); }
    // [any] A snapshot for observers (tests, tools).
    PlaybackStatus Status() const;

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
