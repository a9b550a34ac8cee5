// A feature below playback that reaches up into it: check-layers must refuse.
#pragma once
#include "playback/RunState.h"
