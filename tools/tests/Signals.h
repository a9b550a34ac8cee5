// Sounds made in code for the analyses' tests: sines with a chosen phase,
// white noise, and two sounds joined end to start.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sound/Pcm16.h"

namespace play::signals {

// `frames` frames of a sine of `hz` at `amplitude` (in 16-bit steps),
// starting at `phase` (radians), the same on every channel.
Pcm16 Sine(uint32_t rate, uint16_t channels, uint64_t frames, double hz, double phase,
           double amplitude);

// Uniform white noise of `amplitude`, from a fixed seed.
Pcm16 Noise(uint32_t rate, uint16_t channels, uint64_t frames, double amplitude, uint32_t seed);

// `first` then `second` (same format); the join is at first.Frames().
Pcm16 Joined(const Pcm16& first, const Pcm16& second);

// Frames [from, to) of a sound.
Pcm16 Slice(const Pcm16& pcm, uint64_t from, uint64_t to);

}  // namespace play::signals

namespace play::signals {

// The samples as little-endian 16-bit bytes.
std::vector<uint8_t> Bytes(const Pcm16& pcm);

}  // namespace play::signals
