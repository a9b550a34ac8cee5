// A feature that includes only layers below it: check-layers accepts this.
#pragma once
#include "playback/RunState.h"
#include "core/LittleEndian.h"
