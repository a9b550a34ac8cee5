#include "playback/PlayWorker.h"

#include "playback/BusyClaim.h"
#include "playback/DetachedWorker.h"
#include "playback/MergedSample.h"
#include "playback/RunState.h"

namespace tornello {

int32_t PlayWorker(RunData* runData, SampleHandle intro, SampleHandle loop, int32_t channel,
                   int32_t loops) {
    const BusyClaim merge(runData->state->mergeBusy);
    if (!merge.Held()) return 0;
    if (BuildMergedSample(runData, intro, loop, MergeThread::kWorker)) {
        PlayMerged(runData, channel, loops);
    }
    return 0;
}

bool StartPlayWorker(RunData* runData, SampleHandle intro, SampleHandle loop, int32_t channel,
                     int32_t loops) {
    return StartDetachedWorker(*runData->state, [=] {
        PlayWorker(runData, intro, loop, channel, loops);
    });
}

}  // namespace tornello
