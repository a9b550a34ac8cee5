/*
 * Keeps a run object's state: the current playback is swapped and read under its own mutex and
 * handed out as a shared pointer, so it outlives the lock; the merged sample, fill state and
 * status come from that copy. The merge flag is claimed by an atomic exchange inside a
 * condition-variable wait, which both release and End wake.
 */
#include "playback/RunState.h"

#include <utility>

#include "bank/SampleBank.h"

namespace tornello {

RunState::~RunState() { ReleaseGeneratedSamples(this); }

std::shared_ptr<Playback> RunState::CurrentPlayback() const {
    const std::lock_guard lock(playbackMutex_);
    return playback_;
}

void RunState::SetPlayback(std::shared_ptr<Playback> playback) {
    std::shared_ptr<Playback> previous;
    {
        const std::lock_guard lock(playbackMutex_);
        previous = std::exchange(playback_, std::move(playback));
    }
    // The previous pair's fill ends at its next step; nothing waits for it.
    if (previous && previous != CurrentPlayback()) previous->RequestStop();
}

SampleHandle RunState::MergedSample() const {
    const std::shared_ptr<Playback> playback = CurrentPlayback();
    return playback ? playback->Merged() : 0;
}

int32_t RunState::FillState() const {
    const std::shared_ptr<Playback> playback = CurrentPlayback();
    return playback ? playback->FillState() : kFillIdle;
}

PlaybackStatus RunState::Status() const {
    PlaybackStatus status;
    if (const std::shared_ptr<Playback> playback = CurrentPlayback()) playback->Describe(status);
    status.introSample = introSample;
    status.loopSample = loopSample;
    status.mergeBusy = mergeBusy.load() ? 1 : 0;
    status.oggBusy = oggBusy.load() ? 1 : 0;
    status.activeWorkers = activeWorkers.load();
    status.oggSourceSample = oggSourceSample;
    status.oggIntroSample = oggIntroSample;
    status.oggLoopSample = oggLoopSample;
    return status;
}

bool RunState::WaitToClaimMerge() {
    std::unique_lock lock(mergeMutex_);
    bool claimed = false;
    mergeReleased_.wait(lock, [&] {
        if (Cancelled()) return true;
        // The exchange yields the old value, so only a waiter that found it false holds the claim;
        // a cancel ends the wait unclaimed.
        claimed = !mergeBusy.exchange(true);
        return claimed;
    });
    return claimed;
}

void RunState::ReleaseMerge() {
    mergeBusy.store(false);
    // Taking the lock orders the store before a waiter's next look, so the
    // wake-up cannot fall between its look and its wait.
    { const std::lock_guard lock(mergeMutex_); }
    mergeReleased_.notify_all();
}

void RunState::End(const std::function<void()>& stop) {
    life->End(stop);
    { const std::lock_guard lock(mergeMutex_); }
    mergeReleased_.notify_all();
}

}  // namespace tornello
