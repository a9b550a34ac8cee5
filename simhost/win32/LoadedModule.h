// The real Tornello.mfx loaded under wine beside the stand-in MMFS2.dll,
// both taken from one folder: the stand-in is loaded first, by its full
// path, so that the module's imports of the host runtime bind to it.
#pragma once

#include <string>

#include "simhost/ModuleExports.h"
#include "simhost/SimServices.h"

namespace simhost::win32 {

// What the stand-in's SimHostStandInMark export returns; a host runtime
// library of the same file name has no such export.
inline constexpr const char* kStandInMark = "Tornello simulated host runtime";

// The folder that holds the running program, with a trailing backslash.
std::wstring ProgramFolder();

// Loads folder\MMFS2.dll, checks that it is the stand-in, installs the
// services in it, then loads folder\Tornello.mfx and finds its exports.
// Throws std::runtime_error saying what is wrong: a file missing, a
// runtime library that is not the stand-in, an export missing.
ModuleExports LoadModuleBeside(const std::wstring& folder, const ServiceTable& services);

}  // namespace simhost::win32
