// The per-object state of looped playback: the pair last given to a merge,
// the playback of the pair being played (Playback.h, which owns its decode,
// ring and progress), the flags that keep actions and workers apart, the
// cache of the Ogg loop-tag import, and who may hear the music.
//
// Threads, in the tags below (the vocabulary of HostRuntime.h): [host] the
// host's thread (actions, HandleRunObject, DestroyRunObject, the store),
// [worker] a play or Ogg worker, [fill] a playback's fill thread; "merge
// claimed" means with mergeBusy held, which the host's thread or a worker
// may hold. Fields that more than one thread touches are SharedField
// (plain loads and stores); the busy flags are tested and set in one
// atomic exchange.
//
// Ownership is shared and counted (RunStateRef): the object's RunData holds
// one reference, the store holds one for a parked state, and every worker
// holds one while it runs, so a state outlives each thread that uses it.
// A playback's fill thread holds the playback, not the state: music that
// keeps playing when its object goes is filled to its end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "playback/MusicLife.h"
#include "playback/Playback.h"
#include "playback/PlaybackStatus.h"
#include "playback/SharedField.h"

namespace tornello {

struct RunState {
    // The pair last given to a merge. [host & merge claimed | worker]
    SharedField<int32_t> introSample{0};
    SharedField<int32_t> loopSample{0};
    // A merge (or an Ogg import's merge) runs: [host | worker], claimed in
    // one atomic exchange, cleared by whoever claimed it.
    std::atomic<bool> mergeBusy{false};
    // An Ogg loop-tag import runs: claimed [host], cleared [host | worker].
    std::atomic<bool> oggBusy{false};
    // The Ogg cache: [host & merge claimed | worker & merge claimed]. Its
    // samples are owned by the state itself; they become orphans when it
    // goes, for the next import of the same name to take over.
    SharedField<int32_t> oggSourceSample{-1};
    SharedField<int32_t> oggIntroSample{0};
    SharedField<int32_t> oggLoopSample{0};

    // Who may hear the music (MusicLife.h): moved by [host] (park, adopt,
    // end); asked by [worker] before it plays. Shared with the playbacks,
    // which stop their merged sample under its lock; it also owns the
    // generated samples in the bank, for as long as any of them lives.
    const std::shared_ptr<MusicLife> life = std::make_shared<MusicLife>();
    // Workers running for this state, for observers such as tests and
    // tools: [host] at the start, [worker] at the end.
    std::atomic<int32_t> activeWorkers{0};
    // References held: the RunData's, the store's, the workers' [any].
    std::atomic<int32_t> references{1};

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
    bool Cancelled() const { return life->Gone(); }
    // [any] The playback of the pair being played, or null.
    std::shared_ptr<Playback> CurrentPlayback() const;
    // [worker & merge claimed] A new pair's playback takes the place of
    // the previous one.
    void SetPlayback(std::shared_ptr<Playback> playback);
    // [any] The merged sample of the current playback, 0 for none.
    SampleHandle MergedSample() const;
    // [any] The status of getGeneratingStatus.
    int32_t FillState() const;
    // [any] A snapshot for observers (tests, tools).
    PlaybackStatus Status() const;

private:
    mutable std::mutex playbackMutex_;
    std::shared_ptr<Playback> playback_;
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
