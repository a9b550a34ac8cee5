// The handler tables handed to the host in RunInfo, indexed by action and
// expression code, each ending with a null entry.
#pragma once

#include "host/Records.h"

namespace tornello {

inline constexpr uint16_t kActionCount = 4;
inline constexpr uint16_t kExpressionCount = 1;

extern const ConditionHandler ConditionHandlers[1];
extern const ActionHandler ActionHandlers[kActionCount + 1];
extern const ExpressionHandler ExpressionHandlers[kExpressionCount + 1];

}  // namespace tornello
