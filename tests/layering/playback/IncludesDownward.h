// A feature that includes only layers below it: check-layers accepts this.
#pragma once
#include "ogg/OggLoopSplit.h"
#include "core/LittleEndian.h"
