#include "extension/HandlerTables.h"

#include "ogg/OggActions.h"
#include "playback/PlaybackActions.h"

namespace tornello {

const ConditionHandler ConditionHandlers[1] = {nullptr};

const ActionHandler ActionHandlers[kActionCount + 1] = {
    PlayTornelloAction,     // 0
    OggLoopTagAction,       // 1
    OggPreLoadAction,       // 2
    TornelloPreLoadAction,  // 3
    nullptr,
};

const ExpressionHandler ExpressionHandlers[kExpressionCount + 1] = {
    GetGeneratingStatusExpression,  // 0
    nullptr,
};

}  // namespace tornello
