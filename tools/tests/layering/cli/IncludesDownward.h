// The command line over sound reading: allowed.
#pragma once
#include "tools/sound/Failure.h"
