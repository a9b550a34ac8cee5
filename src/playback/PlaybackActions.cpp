#include "playback/PlaybackActions.h"

#include "extension/ActionParameters.h"
#include "playback/BusyClaim.h"
#include "playback/MergedSample.h"
#include "playback/PlayWorker.h"
#include "playback/RunState.h"

namespace tornello {
namespace {

// The same-pair path of PlayTornello, on the host's thread: primes the
// built pair again and restarts it, holding mergeBusy meanwhile. False when
// the pair turns out not to be built after all (its images no longer match
// what was recorded); nothing was played then.
bool RestartBuiltPair(RunData* runData, int32_t channel, int32_t loops) {
    RunState& state = *runData->state;
    const BusyClaim merge(state.mergeBusy);
    if (!merge.Held()) return true;  // a merge runs: nothing happens
    if (!RestartMerged(runData, state.mergedSample)) return false;
    PlayMerged(runData, channel, loops);
    return true;
}

}  // namespace

int32_t TORNELLO_EXPORT_CC PlayTornelloAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t intro = TakeSampleParameter(runData);
    const int32_t loop = TakeSampleParameter(runData);
    const int32_t channel = TakeNumberParameter(runData);
    const int32_t loops = TakeNumberParameter(runData);
    RunState& state = *runData->state;
    const bool samePair =
        state.mergedSample > 0 && intro == state.introSample && loop == state.loopSample;
    if (samePair && RestartBuiltPair(runData, channel, loops)) return 0;
    if (state.mergeBusy) return 0;
    // The worker claims mergeBusy itself; of two started in quick
    // succession the second finds it set and does nothing.
    StartPlayWorker(runData, intro, loop, channel, loops);
    return 0;
}

int32_t TORNELLO_EXPORT_CC TornelloPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t intro = TakeSampleParameter(runData);
    const int32_t loop = TakeSampleParameter(runData);
    RunState& state = *runData->state;
    if (state.oggBusy) return 0;
    const BusyClaim merge(state.mergeBusy);
    if (!merge.Held()) return 0;
    BuildMergedSample(runData, intro, loop, MergeThread::kHost);
    return 0;
}

int32_t TORNELLO_EXPORT_CC GetGeneratingStatusExpression(RunData* runData, intptr_t) {
    return runData->state->fillState;
}

}  // namespace tornello
