// Writes PCM to a WAV file, for the heard stream of tornello-play.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "simhost/PcmLayout.h"

namespace play {

// A RIFF WAVE file of `pcm` in the format of `format` (channels, rate,
// bits, frame size), with a 44-byte header. Throws Failure when the file
// cannot be written.
void WriteWavFile(const std::string& path, const simhost::PcmLayout& format,
                  std::span<const uint8_t> pcm);

}  // namespace play
