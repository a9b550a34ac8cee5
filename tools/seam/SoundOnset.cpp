/*
 * Decides, for one channel, whether a sound starts at a join and goes on. RMS is taken over blocks
 * of about 2.5 ms, stepped by half a block. The loudest block wholly before the join is set
 * against the quietest block wholly after it, and both become dB over full scale. ScoreJoin takes
 * the onset from the channel with the largest broadband excess.
 */
#include "tools/seam/SoundOnset.h"

#include <algorithm>
#include <cmath>

namespace play {
namespace {

constexpr double kBlockSeconds = 0.0025;
// Levels below this RMS (in 16-bit steps) count as this level, so that the
// dither of near-silence is no sound at all.
constexpr double kQuietRms = 16;
constexpr double kFullScale = 32768;

double RmsOf(const Pcm16& signal, uint64_t start, uint64_t length, uint16_t channel) {
    double sum = 0;
    for (uint64_t n = start; n < start + length; ++n) {
        const double sample = signal.At(n, channel);
        sum += sample * sample;
    }
    return std::sqrt(sum / double(length));
}

double Db(double rms) { return 20 * std::log10(std::max(rms, kQuietRms) / kFullScale); }

}  // namespace

SoundOnset MeasureOnset(const Pcm16& signal, uint64_t joinFrame, uint64_t contextFrames,
                        uint16_t channel) {
    // At 44100 Hz a block is llround(110.25) = 110 frames and the step is 55; the max with 1 keeps
    // a very low rate from giving empty blocks.
    const uint64_t length = std::max<uint64_t>(1, std::llround(signal.rate * kBlockSeconds));
    const uint64_t half = std::max<uint64_t>(1, length / 2);
    const uint64_t first = joinFrame > contextFrames ? joinFrame - contextFrames : 0;
    const uint64_t end = std::min(signal.Frames(), joinFrame + contextFrames);
    // Without room for one whole block on each side, the default comes back, with startsSound
    // false.
    if (joinFrame < first + length || joinFrame + length > end) return {};

    double loudestBefore = 0;
    for (uint64_t start = first; start + length <= joinFrame; start += half) {
        loudestBefore = std::max(loudestBefore, RmsOf(signal, start, length, channel));
    }
    double quietestAfter = -1;
    for (uint64_t start = joinFrame; start + length <= end; start += half) {
        const double rms = RmsOf(signal, start, length, channel);
        quietestAfter = quietestAfter < 0 ? rms : std::min(quietestAfter, rms);
    }
    SoundOnset onset;
    onset.beforeDb = Db(loudestBefore);
    onset.afterDb = Db(quietestAfter);
    onset.startsSound = onset.afterDb - onset.beforeDb >= kOnsetRiseDb;
    return onset;
}

}  // namespace play
