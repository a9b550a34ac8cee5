#include "playback/OggActions.h"

#include "host/ActionParameters.h"
#include "host/Firewall.h"
#include "playback/OggImport.h"
#include "playback/MergeClaim.h"
#include "playback/Workers.h"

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
    return Guarded(0, [&] {
        if (runData->state == nullptr) return 0;
        RunState& state = *runData->state;
        if (!ClaimOggImport(state)) return 0;
        const HostSnapshot host = TakeHostSnapshot(runData->Host());
        const uint32_t ticket = state.life->Ticket();
        bool started = false;
        try {
            started = StartWorker(RunStateRef::Share(&state), [=](RunState& worker) {
                OggLoopTagWorker(worker, host, source, channel, loops, ticket);
            });
        } catch (...) {
        }
        if (!started) state.oggBusy = false;  // no worker will clear it
        return 0;
    });
}

int32_t TORNELLO_EXPORT_CC OggPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    const int32_t source = TakeSampleParameter(runData);
    return Guarded(0, [&] {
        if (runData->state == nullptr) return 0;
        RunState& state = *runData->state;
        if (!ClaimOggImport(state)) return 0;
        struct OggRelease {
            RunState& state;
            ~OggRelease() { state.oggBusy = false; }
        } release{state};
        // Held for the whole import: no merge converts the cached samples
        // and no fill thread starts meanwhile. A PlayTornello worker that
        // claimed the flag since the test above makes this a refusal too;
        // the host's thread never waits for a worker.
        const MergeClaim merge = MergeClaim::Try(state);
        if (!merge.Held()) return 0;
        const HostSnapshot host = TakeHostSnapshot(runData->Host());
        DropOggCache(state, host);
        if (source != 0) GenerateOggPair(state, host, source);
        return 0;
    });
}

}  // namespace tornello
