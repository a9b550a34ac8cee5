#include "playback/PlaybackActions.h"

#include "extension/ActionParameters.h"
#include "playback/RunState.h"

namespace tornello {

int32_t TORNELLO_EXPORT_CC PlayTornelloAction(RunData* runData, intptr_t, intptr_t) {
    [[maybe_unused]] const int32_t intro = TakeSampleParameter(runData);
    [[maybe_unused]] const int32_t loop = TakeSampleParameter(runData);
    [[maybe_unused]] const int32_t channel = TakeNumberParameter(runData);
    [[maybe_unused]] const int32_t loops = TakeNumberParameter(runData);
    RunState& state = *runData->state;
    if (state.mergeBusy) return 0;
    return 0;
}

int32_t TORNELLO_EXPORT_CC TornelloPreLoadAction(RunData* runData, intptr_t, intptr_t) {
    [[maybe_unused]] const int32_t intro = TakeSampleParameter(runData);
    [[maybe_unused]] const int32_t loop = TakeSampleParameter(runData);
    RunState& state = *runData->state;
    if (state.oggBusy) return 0;
    if (state.mergeBusy.exchange(true)) return 0;
    state.mergeBusy = false;
    return 0;
}

int32_t TORNELLO_EXPORT_CC GetGeneratingStatusExpression(RunData* runData, intptr_t) {
    return runData->state->fillState;
}

}  // namespace tornello
