// Sound reading that reaches up to the command line.
#pragma once
#include "tools/cli/ToolError.h"
