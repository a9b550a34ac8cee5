// The sound's spectrum hop after hop as a few band energies and the
// energies of the twelve pitch classes (its loudness, timbre and notes),
// measured through FFTW: what the loop search compares to find, cheaply and for
// every lag at once, where the music repeats. Each band's log energy is
// standardised over the whole sound and each frame scaled to unit length,
// so that the product of two frames is their cosine: near 1 where the same
// music plays, near 0 between unrelated sounds, white noise included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/loops/StepProgress.h"

namespace play {

struct SpectralFrames {
    uint32_t rate = 0;   // of the sound
    uint32_t hop = 0;    // frames of sound from one spectral frame to the next
    size_t count = 0;    // spectral frames; frame t starts at sound frame t * hop
    size_t bands = 0;
    // Band after band, `count` values each. A silent frame is all zeros and
    // so resembles nothing.
    std::vector<float> values;

    std::span<const float> Band(size_t band) const {
        return {values.data() + band * count, count};
    }
};

// Frames whose window is quieter than this (RMS, dB of full scale) are silent.
inline constexpr double kSilentDb = -60;

// Measures `mono` (full scale 1) at `rate`: hops of the power of two
// nearest 23 ms, windows four hops long.
SpectralFrames MeasureSpectralFrames(std::span<const float> mono, uint32_t rate,
                                     const StepProgress& progress);

}  // namespace play
