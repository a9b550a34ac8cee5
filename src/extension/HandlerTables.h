// The handler tables handed to the host in RunInfo, indexed by action and
// expression code (ActionCodes.h), each ending with a null entry.
#pragma once

#include <array>

#include "extension/ActionCodes.h"
#include "host/Records.h"

namespace tornello {

inline constexpr uint16_t kActionCount = kTornelloPreLoad + 1;
inline constexpr uint16_t kExpressionCount = kGetGeneratingStatus + 1;

extern const ConditionHandler ConditionHandlers[1];
extern const std::array<ActionHandler, kActionCount + 1> ActionHandlers;
extern const std::array<ExpressionHandler, kExpressionCount + 1> ExpressionHandlers;

}  // namespace tornello
