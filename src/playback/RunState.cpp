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

PlaybackStatus RunState::Status() const {
    PlaybackStatus status;
    status.fillState = fillState;
    status.introSample = introSample;
    status.loopSample = loopSample;
    status.mergedSample = mergedSample;
    status.generationActive = generationActive ? 1 : 0;
    status.fillRunning = fill.Running() ? 1 : 0;
    status.fillStopRequested = fill.StopRequested() ? 1 : 0;
    status.decodingWhilePlaying = decodingWhilePlaying ? 1 : 0;
    status.startedWhileDecoding = startedWhileDecoding ? 1 : 0;
    status.mergeBusy = mergeBusy.load() ? 1 : 0;
    status.oggBusy = oggBusy.load() ? 1 : 0;
    status.activeWorkers = activeWorkers.load();
    status.oggSourceSample = oggSourceSample;
    status.oggIntroSample = oggIntroSample;
    status.oggLoopSample = oggLoopSample;
    status.introDataOffset = introDataOffset;
    status.introDataSize = introDataSize;
    status.mergedDataOffset = mergedDataOffset;
    status.mergedDataSize = mergedDataSize;
    status.writePos = writePos;
    status.sourceReadPos = sourceReadPos;
    status.introShorter = introShorter;
    status.playedBytes = playedBytes;
    status.streamWritten = streamWritten;
    return status;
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
