// A seam file that reads a tag room header: peers know nothing of each other.
#pragma once
#include "tools/tags/OggLoopReading.h"
