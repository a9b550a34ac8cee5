// Run-time lifecycle: run objects are created, ticked and destroyed inside
// application runs that start and end. All of it runs on the host's thread.
#include <memory>
#include <string_view>

#include "extension/ExportList.h"
#include "extension/GlobalStateStore.h"
#include "extension/Records.h"
#include "platform/Resources.h"
#include "playback/FillThreadControl.h"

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

    const HostView host = HostOf(runData);
    if (GlobalStateStore* store = StoreOf(host.table, host.application);
        store != nullptr && runData->isGlobal != 0) {
        if (std::unique_ptr<RunState> taken = TakeStoredState(*store, NameKeyOf(runData))) {
            runData->state = taken.release();
            return 0;
        }
    }
    runData->state = new RunState();
    return 0;
}

extern "C" int32_t TORNELLO_EXPORT_CC HandleRunObject(RunData* runData) {
    const HostView host = HostOf(runData);
    if (GlobalStateStore* store = StoreOf(host.table, host.application)) PurgeStore(*store);

    RunState& state = *runData->state;
    if (state.generationActive && state.fillThread == nullptr && !state.mergeBusy) {
        StartFillThread(runData);
    }
    return 0;
}

extern "C" int32_t TORNELLO_EXPORT_CC DestroyRunObject(RunData* runData, int32_t destroyKind) {
    // Workers and the fill thread reach this state and the host through
    // runData; both stay in place until they have ended.
    WaitForWorkers(*runData->state);
    StopFillThread(*runData->state);
    std::unique_ptr<RunState> state(runData->state);
    runData->state = nullptr;

    const HostView host = HostOf(runData);
    const bool keepPlaying =
        (HostAppOptionFlags(host.application) & kAppOptionKeepPlayingOnDestroy) != 0;
    if (!keepPlaying && state->mergedSample > 0) {
        HostStopSample(HostSampleContextOf(host.runHeader), state->mergedSample);
    }

    if (destroyKind == 0 || runData->isGlobal == 0) return 0;  // state freed here
    if (destroyKind == 1) {
        if (GlobalStateStore* store = StoreOf(host.table, host.application)) {
            StoreState(*store, NameKeyOf(runData), std::move(state));
        }
        return 0;
    }
    // Any other kind for a global object: the host does not pass one; the
    // state is freed rather than lost.
    return 0;
}

extern "C" void TORNELLO_EXPORT_CC StartApp(HostFunctionTable* table,
                                            HostApplication* application) {
    if (GlobalStateStore* old = StoreOf(table, application)) {
        DiscardStore(*old, HostSampleContextOf(table));
        delete old;
        HostSetExtUserData(table, application, ThisModule(), nullptr);
    }
    HostSetExtUserData(table, application, ThisModule(), new GlobalStateStore());
}

extern "C" void TORNELLO_EXPORT_CC EndApp(HostFunctionTable* table,
                                          HostApplication* application) {
    if (GlobalStateStore* store = StoreOf(table, application)) {
        PurgeStore(*store);
        delete store;
        HostSetExtUserData(table, application, ThisModule(), nullptr);
    }
}
