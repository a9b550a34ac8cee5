#pragma once

#include "host/HostRuntime.h"

namespace tornello {

// The host compatibility test of the edit-time entry points: a version
// callback, build (low 12 bits) at least 249, major word at least 0x0200,
// bit 15 clear. Each test asks the host afresh and stops at the first
// failure.
bool IsHostSupported(HostFunctionTable* table);

inline constexpr uint32_t kLowestHostBuild = 249;

}  // namespace tornello
