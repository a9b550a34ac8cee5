#include "playback/RunState.h"

#include "playback/GeneratedSamples.h"

namespace tornello {

RunState::RunState() { NoteLiveState(this); }

RunState::~RunState() {
    // The fill thread reads this state: it ends before the state goes.
    fill.Stop();
    NoteStateGone(this);
}

bool RunState::WaitToClaimMerge() {
    std::unique_lock lock(mergeMutex_);
    bool claimed = false;
    mergeReleased_.wait(lock, [&] {
        if (cancelled.load()) return true;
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

void RunState::Cancel() {
    cancelled.store(true);
    { const std::lock_guard lock(mergeMutex_); }
    mergeReleased_.notify_all();
}

}  // namespace tornello
