/*
 * Builds, at compile time, the action and expression handler arrays that RunInfo hands to the
 * host, indexed by code with one spare null slot after the last code, plus a single null condition
 * slot because the object has no condition.
 */
#include "extension/HandlerTables.h"

#include "playback/OggActions.h"
#include "playback/PlaybackActions.h"

namespace tornello {
namespace {

// Each handler is placed at its code; the last entry stays null.
constexpr std::array<ActionHandler, kActionCount + 1> MakeActionHandlers() {
    // Value-initialization leaves every slot null, so any code given no handler here also reads as
    // null, not just the trailing slot.
    std::array<ActionHandler, kActionCount + 1> table{};
    table[kPlayTornello] = PlayTornelloAction;
    table[kOggLoopTag] = OggLoopTagAction;
    table[kOggPreLoad] = OggPreLoadAction;
    table[kTornelloPreLoad] = TornelloPreLoadAction;
    return table;
}

constexpr std::array<ExpressionHandler, kExpressionCount + 1> MakeExpressionHandlers() {
    std::array<ExpressionHandler, kExpressionCount + 1> table{};
    table[kGetGeneratingStatus] = GetGeneratingStatusExpression;
    return table;
}

}  // namespace

const ConditionHandler ConditionHandlers[1] = {nullptr};

// constinit makes the table a compile-time constant, so it is already filled before any entry
// point can run.
constinit const std::array<ActionHandler, kActionCount + 1> ActionHandlers = MakeActionHandlers();
constinit const std::array<ExpressionHandler, kExpressionCount + 1> ExpressionHandlers =
    MakeExpressionHandlers();

}  // namespace tornello
