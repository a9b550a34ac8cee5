// The second, exact half of the loop search: the waveform tells the exact
// length at which a stretch of the sound repeats, the span over which it
// does down to the frame where the repetition begins, and how alike the
// stretch and its repeat are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tools/sound/Pcm16.h"

namespace play {

// The lag within `search` frames of `coarseLag` at which a few stretches of
// `mono` between frames `from` and `to` best match the waveform that lag
// later: the largest normalised cross-correlation, computed through FFTW.
// `coarseLag` itself when no stretch fits in the sound.
uint64_t ExactLag(std::span<const float> mono, uint64_t from, uint64_t to, uint64_t coarseLag,
                  uint64_t search);

struct RepeatSpan {
    uint64_t first = 0;  // frames t in [first, end) sound again at t + lag
    uint64_t end = 0;
};

// A block of kRepeatBlock frames repeats where its waveform and the one
// `lag` frames later differ by at most kBlockDifference of their energy
// (a correlation of about 0.95), or where both are quiet (under kSilentDb,
// tools/SpectralFrames.h). The same music through Vorbis at its lowest
// quality or MP3 at 128 kbit/s differs by under 0.035; the same chords and
// drums under another melody by 0.13 and more.
inline constexpr uint64_t kRepeatBlock = 1024;
inline constexpr double kBlockDifference = 0.05;
// Blocks in a row that may fail to repeat inside a span, so that the
// pre-echo of one attack through a lossy codec does not cut it in two.
inline constexpr uint64_t kBridgedBlocks = 1;

// The span of repeating blocks with the most blocks that are not quiet.
// Where the repetition begins is then found frame by frame on every
// channel, around the span's first block: the frame after the last one
// whose samples a lag later differ by more than a tenth of the RMS of the
// frames around them (or by one step in near silence).
// None when no block that is not quiet repeats.
std::optional<RepeatSpan> MeasureRepeatSpan(const Pcm16& sound, std::span<const float> mono,
                                            uint64_t lag);

// The normalised correlation of `frames` frames of `mono` from `start` with
// those `lag` later (at most the frames whose later copy is in `mono`): 1
// for the same waveform, near 0 for unrelated ones.
double WaveformSimilarity(std::span<const float> mono, uint64_t start, uint64_t lag, uint64_t frames);

}  // namespace play
