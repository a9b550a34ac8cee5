#include "playback/RunState.h"

#include "bank/SampleBank.h"

namespace tornello {

RunState::~RunState() {
    // The fill thread reads this state: it ends before the state goes.
    fill.Stop();
    // What this state generated stays in the bank, for the next merge or
    // import of the same name to take over.
    ReleaseGeneratedSamples(this);
}

bool RunState::WaitToClaimMerge() {
    std::unique_lock lock(mergeMutex_);
    bool claimed = false;
    mergeReleased_.wait(lock, [&] {
        if (Cancelled()) return true;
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
    life.End(stop);
    { const std::lock_guard lock(mergeMutex_); }
    mergeReleased_.notify_all();
}

}  // namespace tornello
