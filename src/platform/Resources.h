// What Windows gives the module from its own resources, behind one small
// interface: the module handle and the string table. The win32 backend
// calls the real API; the native backend answers from the same texts.
#pragma once

#include <cstdint>

#include "host/HostRuntime.h"

namespace tornello {

// The module's instance handle, kept when the process attaches the module.
ModuleHandle ThisModule();

// Copies string `id` into `buffer` of `capacity` units, cut to fit and
// zero-terminated, like LoadStringW; returns the units copied (0 when the
// string is missing or capacity is 0).
int LoadResourceString(uint32_t id, char16_t* buffer, int capacity);

}  // namespace tornello
