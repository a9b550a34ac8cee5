#include "playback/PlaybackActions.h"

#include "host/ActionParameters.h"
#include "host/ExportList.h"
#include "host/Firewall.h"
#include "playback/MergeClaim.h"
#include "playback/MergedSample.h"
#include "playback/PlayWorker.h"

namespace tornello {

int32_t TORNELLO_EXPORT_CC PlayTornelloAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t intro = TakeSampleParameter(runData);
    const int32_t loop = TakeSampleParameter(runData);
    const int32_t channel = TakeNumberParameter(runData);
    const int32_t loops = TakeNumberParameter(runData);
    return Guarded(0, [&] {
        if (runData->state == nullptr) return 0;
        RunState& state = *runData->state;
        // While a merge runs, nothing happens. The flag is claimed before
        // the same-pair test, so that no worker can finish another pair
        // between the test and the restart.
        MergeClaim merge = MergeClaim::Try(state);
        if (!merge.Held()) return 0;
        const HostSnapshot host = TakeHostSnapshot(runData->Host());
        const SampleHandle merged = state.MergedSample();
        const bool samePair =
            merged > 0 && intro == state.introSample && loop == state.loopSample;
        // The same pair is primed again and restarted on the host's thread;
        // a pair whose images no longer match what was recorded counts as
        // not built and is merged anew.
        if (samePair &&
            RestartMerged(state, host, merged, channel, loops, state.life->Ticket())) {
            return 0;
        }
        StartPlayWorker(RunStateRef::Share(&state), std::move(merge), host, intro, loop, channel,
                        loops);
        return 0;
    });
}

int32_t TORNELLO_EXPORT_CC TornelloPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t intro = TakeSampleParameter(runData);
    const int32_t loop = TakeSampleParameter(runData);
    return Guarded(0, [&] {
        if (runData->state == nullptr) return 0;
        RunState& state = *runData->state;
        if (state.oggBusy) return 0;
        const MergeClaim merge = MergeClaim::Try(state);
        if (!merge.Held()) return 0;
        BuildMergedSample(state, TakeHostSnapshot(runData->Host()), intro, loop);
        return 0;
    });
}

}  // namespace tornello

extern "C" int32_t TORNELLO_EXPORT_CC GetPlaybackStatus(tornello::RunData* runData,
                                                        tornello::PlaybackStatus* status) {
    using namespace tornello;
    return Guarded(0, [&] {
        if (status == nullptr) return 0;
        *status = runData == nullptr || runData->state == nullptr ? PlaybackStatus{}
                                                                  : runData->state->Status();
        return 1;
    });
}

namespace tornello {

int32_t TORNELLO_EXPORT_CC GetGeneratingStatusExpression(RunData* runData, intptr_t) {
    return runData->state == nullptr ? 0 : runData->state->FillState();
}

}  // namespace tornello
