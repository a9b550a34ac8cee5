#pragma once

#include "simhost/ModuleExports.h"

namespace simhost::native {

// The module's entry points as linked into the native build.
const ModuleExports& LinkedExports();

}  // namespace simhost::native
