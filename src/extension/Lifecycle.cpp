// Run-time lifecycle: run objects are created, ticked and destroyed inside
// application runs that start and end. All of it runs on the host's thread.
#include <functional>
#include <string_view>

#include "host/ExportList.h"
#include "extension/GlobalStateStore.h"
#include "host/Records.h"
#include "host/Firewall.h"
#include "host/HostSnapshot.h"
#include "platform/Resources.h"
#include "bank/SampleBank.h"
#include "playback/RunState.h"
#include "playback/Workers.h"

namespace tornello {
namespace {

struct HostView {
    HostRunHeader* runHeader;
    HostApplication* application;
    HostFunctionTable* table;
};

HostView HostOf(RunData* runData) {
    HostRunHeader* runHeader = HostRunHeaderOf(runData->Host());
    return {runHeader, HostApplicationOf(runHeader), HostFunctionTableOf(runHeader)};
}

GlobalStateStore* StoreOf(HostFunctionTable* table, HostApplication* application) {
    return static_cast<GlobalStateStore*>(HostGetExtUserData(table, application, ThisModule()));
}

uint16_t NameKeyOf(RunData* runData) {
    return ObjectNameKey(std::u16string_view(HostObjectNameOf(runData->Host())));
}

}  // namespace
}  // namespace tornello

using namespace tornello;

extern "C" int32_t TORNELLO_EXPORT_CC CreateRunObject(RunData* runData, EditData* editData,
                                                     void*) {
    runData->isGlobal = editData->isGlobal;
    runData->reserved[0] = 0;
    runData->reserved[1] = 0;
    runData->state = nullptr;
    // On failure (no memory for a new state) the object has no state: its
    // actions and ticks do nothing and its expression answers 0.
    return Guarded(-1, [&] {
        const HostView host = HostOf(runData);
        if (GlobalStateStore* store = StoreOf(host.table, host.application);
            store != nullptr && runData->isGlobal != 0) {
            if (RunStateRef taken = TakeStoredState(*store, NameKeyOf(runData))) {
                taken->life->Adopt();
                runData->state = taken.Release();
                return 0;
            }
        }
        runData->state = new RunState();
        return 0;
    });
}

extern "C" int32_t TORNELLO_EXPORT_CC HandleRunObject(RunData* runData) {
    return Guarded(0, [&] {
        const HostView host = HostOf(runData);
        if (GlobalStateStore* store = StoreOf(host.table, host.application)) PurgeStore(*store);

        if (runData->state == nullptr) return 0;
        RunState& state = *runData->state;
        // A playback that still needs filling and whose fill is not running
        // (primed by a preload or a restart, or resumed after a park) is
        // filled from this tick on; never while a merge runs.
        // (A fill asked to stop by a park, and still ending, goes on.)
        const std::shared_ptr<Playback> playback = state.CurrentPlayback();
        if (playback && playback->GenerationActive() && !state.mergeBusy) playback->StartFill();
        return 0;
    });
}

extern "C" int32_t TORNELLO_EXPORT_CC DestroyRunObject(RunData* runData, int32_t destroyKind) {
    Guarded([&] {
        if (runData->state == nullptr) return;
        // The RunData's reference; a worker may hold more, and the state
        // lives until the last goes. The host's thread waits for no merge
        // and no decoder.
        RunStateRef state = RunStateRef::Adopt(runData->state);
        runData->state = nullptr;

        const HostView host = HostOf(runData);
        const bool keepPlaying =
            (HostAppOptionFlags(host.application) & kAppOptionKeepPlayingOnDestroy) != 0;
        const SampleContext context = HostSampleContextOf(host.runHeader);
        const RunState* target = state.get();
        // Run by the state's music machine under its own lock, which a
        // worker's play decision also takes: the merged sample is the one
        // that plays by then, even when a worker's merge has just made it.
        const std::function<void()> stop = [target, context] {
            StopGeneratedSample(context, target->life.get(), target->MergedSample());
        };
        // Music that keeps playing through the frame change is filled on by
        // its playback until the ring holds the loop by itself; silent
        // music is stopped at once, and its fill asked to end.
        auto silence = [&] {
            if (keepPlaying) return;
            if (const std::shared_ptr<Playback> playback = state->CurrentPlayback()) {
                playback->RequestStop();
            }
        };

        if (destroyKind == 1 && runData->isGlobal != 0) {
            if (GlobalStateStore* store = StoreOf(host.table, host.application)) {
                // Parked with any worker still running for it: with the
                // option that keeps music playing, what it makes plays on
                // into the next frame; without it, it never sounds.
                state->life->Park(keepPlaying, stop);
                silence();
                StoreState(*store, NameKeyOf(runData), std::move(state));
                return;
            }
        }
        // Freed here, or by the last worker; nothing more of it is made to
        // sound. (Any other kind for a global object: the host does not
        // pass one; the state is freed rather than lost.)
        state->End(keepPlaying ? std::function<void()>() : stop);
        silence();
    });
    return 0;
}

extern "C" void TORNELLO_EXPORT_CC StartApp(HostFunctionTable* table,
                                            HostApplication* application) {
    Guarded([&] {
        if (GlobalStateStore* old = StoreOf(table, application)) {
            DiscardStore(*old, HostSampleContextOf(table));
            delete old;
            HostSetExtUserData(table, application, ThisModule(), nullptr);
        }
        // Samples generated before belong to an earlier run: none is taken
        // over, in case the bank is not the one they were made in.
        ForgetGeneratedSamples();
        HostSetExtUserData(table, application, ThisModule(), new GlobalStateStore());
    });
}

extern "C" void TORNELLO_EXPORT_CC EndApp(HostFunctionTable* table,
                                          HostApplication* application) {
    Guarded([&] {
        // The application's sound bank goes with it: no worker may still be
        // adding to it or playing from it.
        CancelAndJoinWorkers();
        if (GlobalStateStore* store = StoreOf(table, application)) {
            PurgeStore(*store);
            delete store;
            HostSetExtUserData(table, application, ThisModule(), nullptr);
        }
    });
}
