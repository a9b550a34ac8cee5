#include "tools/seam/SeamScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/seam/Percentile.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

constexpr double kPercentile = 0.99;
// Movement below this many 16-bit steps counts as this many, so that a
// step of a few units in near-silence (-66 dBFS) is not taken for a click.
constexpr double kQuietStep = 16;

// Thresholds calibrated on sines joined in and out of phase, white noise,
// notes that start from silence, music cut at bar lines and sustained pads
// cut mid-note (see the tool's tests).
constexpr double kMayClickScore = 2;
constexpr double kClicksScore = 4;
// Broadband energy this far over the loudest stretch within the context on
// either side starts at the join and is gone within a block. From the first
// it may click, and with a step of kClicksScore clicks; from the second
// (four times the energy) a step of kMayClickScore is enough.
constexpr double kBroadbandClickDb = 6;
constexpr double kStrongBroadbandDb = 12;

SeamVerdict Judge(double score, double broadbandDb, bool broadbandIsAttack) {
    const double clickDb = broadbandIsAttack ? -HUGE_VAL : broadbandDb;
    const bool burst = clickDb >= kBroadbandClickDb;
    if (burst && (score >= kClicksScore || (score >= kMayClickScore && clickDb >= kStrongBroadbandDb))) {
        return SeamVerdict::kClicks;
    }
    if (score >= kMayClickScore || burst) return SeamVerdict::kMayClick;
    return SeamVerdict::kClean;
}

}  // namespace

const char* VerdictName(SeamVerdict verdict) {
    switch (verdict) {
        case SeamVerdict::kClean: return "clean";
        case SeamVerdict::kMayClick: return "may click";
        case SeamVerdict::kClicks: return "clicks";
    }
    return "?";
}

JoinScore ScoreJoin(const Pcm16& signal, uint64_t joinFrame) {
    const uint64_t frames = signal.Frames();
    if (joinFrame == 0 || joinFrame >= frames) {
        throw Failure("a join needs sound on both sides (frame " + std::to_string(joinFrame) +
                        " of " + std::to_string(frames) + ")");
    }
    const auto context = static_cast<uint64_t>(std::lround(signal.rate * kJoinContextSeconds));
    const uint64_t first = joinFrame > context ? joinFrame - context : 0;
    const uint64_t end = std::min(frames, joinFrame + context);

    JoinScore result;
    bool scored = false;
    std::vector<double> steps;
    for (uint16_t c = 0; c < signal.channels; ++c) {
        steps.clear();
        for (uint64_t n = first + 1; n < end; ++n) {
            if (n == joinFrame) continue;
            steps.push_back(std::abs(double(signal.At(n, c)) - signal.At(n - 1, c)));
        }
        const double movement = std::max(PercentileOf(steps, kPercentile), kQuietStep);
        const double jump = std::abs(double(signal.At(joinFrame, c)) - signal.At(joinFrame - 1, c));
        if (!scored || jump / movement > result.score) {
            result.score = jump / movement;
            result.channel = c;
            result.jump = jump;
            result.movement = movement;
            scored = true;
        }
        const BroadbandExcess excess = MeasureBroadbandExcess(signal, joinFrame, context, c);
        if (c == 0 || excess.medianDb > result.broadband.medianDb) {
            result.broadband = excess;
            result.onset = MeasureOnset(signal, joinFrame, context, c);
        }
    }
    // A sound that starts at the join and goes on brings its own attack; it
    // excuses the broadband rise only where the waveform makes no step, for
    // a step into a sound is a click however the sound goes on.
    result.broadbandIsAttack = result.onset.startsSound && result.score < kMayClickScore;
    result.stepVerdict = Judge(result.score, result.broadband.medianDb, result.broadbandIsAttack);
    result.verdict = result.stepVerdict;
    return result;
}

}  // namespace play
