// Holds mergeBusy of a RunState for a scope and clears it on every way out,
// waking a worker that waits for it.
#pragma once

#include "playback/RunState.h"

namespace tornello {

class MergeClaim {
public:
    // [host | worker] Tests and sets mergeBusy in one atomic step; not held when a merge
    // already holds it.
    static MergeClaim Try(RunState& state) { return MergeClaim(state, !state.mergeBusy.exchange(true)); }
    // [worker] Waits while another merge holds it; not held
    // once the state's object is gone.
    static MergeClaim Wait(RunState& state) { return MergeClaim(state, state.WaitToClaimMerge()); }
    // [worker] Takes over a claim made earlier (and handed to a worker).
    static MergeClaim Adopt(RunState& state) { return MergeClaim(state, true); }

    MergeClaim(MergeClaim&& other) noexcept : state_(other.state_), held_(other.held_) {
        other.held_ = false;
    }
    MergeClaim(const MergeClaim&) = delete;
    MergeClaim& operator=(const MergeClaim&) = delete;
    MergeClaim& operator=(MergeClaim&&) = delete;
    ~MergeClaim() {
        if (held_) state_.ReleaseMerge();
    }

    bool Held() const { return held_; }  // [any]
    // [host] Hands the claim on without clearing the flag (to a worker that adopts it).
    void Pass() { held_ = false; }

private:
    MergeClaim(RunState& state, bool held) : state_(state), held_(held) {}
    RunState& state_;
    bool held_;
};

}  // namespace tornello
