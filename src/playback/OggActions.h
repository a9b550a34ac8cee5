// Handlers of the Ogg loop-tag actions.
#pragma once

#include "host/Records.h"

namespace tornello {

// Action 1 (ogg resource, channel number, loop count).
int32_t TORNELLO_EXPORT_CC OggLoopTagAction(RunData* runData, intptr_t, intptr_t);
// Action 2 (ogg resource).
int32_t TORNELLO_EXPORT_CC OggPreLoadAction(RunData* runData, intptr_t, intptr_t);

}  // namespace tornello
