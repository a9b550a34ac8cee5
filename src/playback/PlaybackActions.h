// Handlers of the looped-playback actions and of the expression.
#pragma once

#include "host/Records.h"

namespace tornello {

// [host] Action 0 (intro, loop, channel number, loop count).
int32_t TORNELLO_EXPORT_CC PlayTornelloAction(RunData* runData, intptr_t, intptr_t);
// [host] Action 3 (intro, loop).
int32_t TORNELLO_EXPORT_CC TornelloPreLoadAction(RunData* runData, intptr_t, intptr_t);
// [host] Expression 0: the status of the object's playback.
int32_t TORNELLO_EXPORT_CC GetGeneratingStatusExpression(RunData* runData, intptr_t);

}  // namespace tornello
