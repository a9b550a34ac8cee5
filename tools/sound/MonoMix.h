// The sound as one channel of floats at full scale 1: the mean of its
// channels, which the loop search's beat tracking, spectra and waveform
// comparisons read.
#pragma once

#include <vector>

#include "tools/sound/Pcm16.h"

namespace play {

std::vector<float> MonoMix(const Pcm16& sound);

}  // namespace play
