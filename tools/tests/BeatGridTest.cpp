#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/loops/BeatGrid.h"
#include "tools/sound/MonoMix.h"
#include "tools/tests/SyntheticMusic.h"

namespace play {
namespace {

using signals::Bars;
using signals::Groove;

// 96 s of music with a kick on every beat and a hi-hat between: long
// enough for the tracker to have drifted onto the off-beat several times,
// had it followed spectral change rather than loud attacks.
TEST(TrackBeats, FindsEveryBeatAndNoOffBeat) {
    const Groove groove{44100, 2, 120};
    const uint32_t beats = 4 * 48;
    const BeatGrid grid = TrackBeats(MonoMix(Bars(groove, beats / 4, 1)), groove.rate, {});
    const double period = 60.0 / groove.bpm * groove.rate;
    EXPECT_NEAR(grid.bpm, groove.bpm, 0.005 * groove.bpm);

    // In beats of the music: grid beats off every beat, and beats the grid
    // misses or takes an off-beat for.
    std::vector<double> offBeat, missed, offBeatTaken;
    for (const uint64_t b : grid.beats) {
        const double at = double(b) / period;
        if (std::abs(at - std::round(at)) * period > kOnBeatSeconds * groove.rate) offBeat.push_back(at);
    }
    for (uint32_t n = 0; n < beats; ++n) {
        if (!grid.OnBeat(static_cast<uint64_t>(std::llround(n * period)))) missed.push_back(n);
        if (grid.OnBeat(static_cast<uint64_t>(std::llround((n + 0.5) * period)))) offBeatTaken.push_back(n + 0.5);
    }
    EXPECT_EQ(offBeat, std::vector<double>{});
    EXPECT_EQ(missed, std::vector<double>{});
    EXPECT_EQ(offBeatTaken, std::vector<double>{});
}

}  // namespace
}  // namespace play
