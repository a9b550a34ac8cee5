#include "playback/PlayWorker.h"

#include "playback/GeneratedSamples.h"
#include "playback/MergedSample.h"
#include "playback/Workers.h"
#include "wav/SampleBankGuard.h"

namespace tornello {

void MergeAndPlay(RunState& state, const HostSnapshot& host, SampleHandle intro,
                  SampleHandle loop, int32_t channel, int32_t loops) {
    if (!BuildMergedSample(state, host, intro, loop)) return;
    // Cancelled after the merge: nobody is left to hear it or fill it.
    if (state.cancelled) {
        if (state.mergedSample > 0) {
            const auto replacing = LockStoredImagesForReplacing();
            HostDeleteSample(host.context, state.mergedSample);
            NoteDeleted(state.mergedSample);
            state.mergedSample = 0;
        }
        state.generationActive = false;
        return;
    }
    PlayMerged(state, host, channel, loops);
}

void StartPlayWorker(const RunStateRef& state, MergeClaim claim, const HostSnapshot& host,
                     SampleHandle intro, SampleHandle loop, int32_t channel, int32_t loops) {
    const bool started = StartWorker(state, [=](RunState& worker) {
        const MergeClaim merge = MergeClaim::Adopt(worker);
        MergeAndPlay(worker, host, intro, loop, channel, loops);
    });
    // The worker owns the claim now; when none started, `claim` releases it.
    if (started) claim.Pass();
}

}  // namespace tornello
