#include "ogg/OggActions.h"

#include "extension/ActionParameters.h"
#include "playback/RunState.h"

namespace tornello {
namespace {

// Tests that neither a merge nor an Ogg import runs and claims the import,
// in one step on the host's thread.
bool ClaimOggImport(RunState& state) {
    if (state.mergeBusy) return false;
    return !state.oggBusy.exchange(true);
}

}  // namespace

int32_t TORNELLO_EXPORT_CC OggLoopTagAction(RunData* runData, intptr_t, intptr_t) {
    [[maybe_unused]] const int32_t source = TakeSampleParameter(runData);
    [[maybe_unused]] const int32_t channel = TakeNumberParameter(runData);
    [[maybe_unused]] const int32_t loops = TakeNumberParameter(runData);
    RunState& state = *runData->state;
    if (!ClaimOggImport(state)) return 0;
    state.oggBusy = false;
    return 0;
}

int32_t TORNELLO_EXPORT_CC OggPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    [[maybe_unused]] const int32_t source = TakeSampleParameter(runData);
    RunState& state = *runData->state;
    if (!ClaimOggImport(state)) return 0;
    state.oggBusy = false;
    return 0;
}

}  // namespace tornello
