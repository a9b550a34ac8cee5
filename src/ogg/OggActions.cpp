#include "ogg/OggActions.h"

#include "extension/ActionParameters.h"
#include "ogg/OggImport.h"
#include "playback/BusyClaim.h"
#include "playback/DetachedWorker.h"
#include "playback/RunState.h"

namespace tornello {
namespace {

// Tests that neither a merge nor an Ogg import runs and claims the import,
// on the host's thread.
bool ClaimOggImport(RunState& state) {
    if (state.mergeBusy) return false;
    return !state.oggBusy.exchange(true);
}

}  // namespace

int32_t TORNELLO_EXPORT_CC OggLoopTagAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t source = TakeSampleParameter(runData);
    const int32_t channel = TakeNumberParameter(runData);
    const int32_t loops = TakeNumberParameter(runData);
    RunState& state = *runData->state;
    if (!ClaimOggImport(state)) return 0;
    const bool started = StartDetachedWorker(
        state, [=] { OggLoopTagWorker(runData, source, channel, loops); });
    if (!started) state.oggBusy = false;  // no worker will clear it
    return 0;
}

int32_t TORNELLO_EXPORT_CC OggPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t source = TakeSampleParameter(runData);
    RunState& state = *runData->state;
    if (!ClaimOggImport(state)) return 0;
    {
        // Held for the whole import: no merge converts the cached samples
        // and no fill thread starts meanwhile. A PlayTornello worker that
        // claimed the flag since the test above makes this a refusal too;
        // the host's thread never waits for a worker.
        const BusyClaim merge(state.mergeBusy);
        if (merge.Held()) {
            DropOggCache(runData, MergeThread::kHost);
            if (source != 0) GenerateOggPair(runData, source);
        }
    }
    state.oggBusy = false;
    return 0;
}

}  // namespace tornello
