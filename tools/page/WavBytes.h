// A 16-bit PCM WAV file held in memory, for sound embedded in a page.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sound/Pcm16.h"

namespace play {

// RIFF WAVE with a 44-byte header: channels, rate and samples of `sound`.
std::vector<uint8_t> WavBytes(const Pcm16& sound);

}  // namespace play
