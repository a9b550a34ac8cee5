#include "tools/seam/LoopJoinScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tools/seam/Percentile.h"
#include "tools/sound/Failure.h"
#include "tools/sound/TextFormat.h"

namespace play {
namespace {

// Where the loop is right, the two plays of the music around the join
// differ by the file's noise alone: no shift of one against the other
// within kShiftSeconds brings them closer than within kFloorFactor, and
// their difference stays kSameMusicDb below the music. The join's added
// step (the difference next to the join) is then that noise, where it
// stays within kStepFactor of the largest jumps (the 99th percentile) that
// the difference or the music itself makes from frame to frame there: the
// noise steps so anyway, or the music moves more. Two plays that differ
// in content (a variation, another take) where the music moves smoothly
// add a step that stands out of both: a click.
constexpr double kShiftSeconds = 0.001;
constexpr double kFloorFactor = 1.25;
constexpr double kSameMusicDb = 12;
constexpr double kStepFactor = 2;
constexpr double kPercentile = 0.99;
// Differences and music quieter than this RMS (16-bit steps) count as this
// much: dither in near-silence is no music to compare.
constexpr double kQuietRms = 4;

// One side of the music as the yardstick, over `frames` frames from the
// join outwards: the heard side at `heard(k)` against the music's own at
// `own(k)`, each a frame index (k = 0 next to the join); `shifted(k, d)`
// is the music's own moved by d frames, or none outside the music. A shift
// is measured over the frames it keeps inside, if that is half of them.
template <typename Heard, typename Own, typename Shifted>
JoinScore::AgainstMusic MeasureSide(const Pcm16& sound, uint64_t frames, int64_t maxShift, Heard heard, Own own,
                                    Shifted shifted) {
    JoinScore::AgainstMusic side;
    side.withinNoise = true;
    const auto difference = [&](uint64_t a, uint64_t b, uint16_t c) { return double(sound.At(a, c)) - sound.At(b, c); };
    double worst = -1;
    std::vector<double> jumps, moves;
    for (uint16_t c = 0; c < sound.channels; ++c) {
        double squares = 0, music = 0, previous = 0;
        jumps.clear();
        moves.clear();
        for (uint64_t k = 0; k < frames; ++k) {
            const double d = difference(heard(k), own(k), c);
            squares += d * d;
            music += double(sound.At(own(k), c)) * sound.At(own(k), c);
            if (k > 0) {
                jumps.push_back(std::abs(d - previous));
                moves.push_back(std::abs(difference(own(k), own(k - 1), c)));
            }
            previous = d;
        }
        const double rms = std::max(std::sqrt(squares / double(frames)), kQuietRms);
        const double musicRms = std::max(std::sqrt(music / double(frames)), kQuietRms);
        double floor = rms;
        for (int64_t d = -maxShift; d <= maxShift; ++d) {
            double shiftedSquares = 0;
            uint64_t inside = 0;
            for (uint64_t k = 0; k < frames; ++k) {
                const std::optional<uint64_t> at = shifted(k, d);
                if (!at) continue;
                const double e = difference(heard(k), *at, c);
                shiftedSquares += e * e;
                ++inside;
            }
            if (2 * inside >= frames) {
                floor = std::min(floor, std::max(std::sqrt(shiftedSquares / double(inside)), kQuietRms));
            }
        }
        const double added = std::abs(difference(heard(0), own(0), c));
        const double noise =
            std::max({PercentileOf(jumps, kPercentile), PercentileOf(moves, kPercentile), kQuietRms});
        const bool within = rms <= kFloorFactor * floor && 20 * std::log10(musicRms / rms) >= kSameMusicDb &&
                            added <= kStepFactor * noise;
        if (!within) side.withinNoise = false;
        if (added / noise > worst) {
            worst = added / noise;
            side.addedStep = added;
            side.noiseStep = noise;
        }
    }
    return side;
}

}  // namespace

LoopJoin LoopToLoopJoin(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength) {
    const auto context = static_cast<uint64_t>(std::lround(sound.rate * kJoinContextSeconds));
    const uint64_t side = std::min(context, loopLength);
    LoopJoin join{{sound.channels, sound.rate, {}}, side};
    const auto frameAt = [&](uint64_t frame) {
        return sound.samples.begin() + static_cast<std::ptrdiff_t>(frame * sound.channels);
    };
    const uint64_t loopEnd = loopStart + loopLength;
    join.sound.samples.assign(frameAt(loopEnd - side), frameAt(loopEnd));
    join.sound.samples.insert(join.sound.samples.end(), frameAt(loopStart), frameAt(loopStart + side));
    return join;
}

JoinScore ScoreLoopJoin(const Pcm16& sound, uint64_t start, uint64_t end, uint64_t musicEnd) {
    if (start > end || end > musicEnd || musicEnd > sound.Frames() || start >= sound.Frames() ||
        (start == end && start == 0)) {
        throw Failure("no loop join from frame " + std::to_string(end) + " back to frame " + std::to_string(start) +
                      " in a sound of " + std::to_string(sound.Frames()) + " frames");
    }
    if (start == end) {
        JoinScore score = ScoreJoin(sound, start);
        score.againstMusic = JoinScore::AgainstMusic{0, 0, true, true};
        score.verdict = SeamVerdict::kClean;
        return score;
    }
    const LoopJoin join = LoopToLoopJoin(sound, start, end - start);
    JoinScore score = ScoreJoin(join.sound, join.joinFrame);

    const auto context = static_cast<uint64_t>(std::lround(sound.rate * kJoinContextSeconds));
    const auto least = std::max<uint64_t>(2, std::llround(sound.rate * kLeastReferenceSeconds));
    // Into the loop's start: the loop's last frames against those before
    // its start. Out of the loop's end: its first frames against those
    // after its end.
    const uint64_t lead = std::min({context, start, end - start});
    const uint64_t follow = std::min({context, musicEnd - end, end - start});
    std::optional<JoinScore::AgainstMusic> best;
    const auto consider = [&](const JoinScore::AgainstMusic& side) {
        const auto ratio = [](const JoinScore::AgainstMusic& s) { return s.addedStep / s.noiseStep; };
        if (!best || (side.withinNoise && !best->withinNoise) ||
            (side.withinNoise == best->withinNoise && ratio(side) < ratio(*best))) {
            best = side;
        }
    };
    const int64_t shift = std::llround(sound.rate * kShiftSeconds);
    // A frame index moved by d, while it stays inside the music.
    const auto moved = [musicEnd](uint64_t at, int64_t d) -> std::optional<uint64_t> {
        const int64_t to = int64_t(at) + d;
        if (to < 0 || to >= int64_t(musicEnd)) return std::nullopt;
        return uint64_t(to);
    };
    if (lead >= least) {
        consider(MeasureSide(
            sound, lead, shift, [&](uint64_t k) { return end - 1 - k; }, [&](uint64_t k) { return start - 1 - k; },
            [&](uint64_t k, int64_t d) { return moved(start - 1 - k, d); }));
    }
    if (follow >= least) {
        consider(MeasureSide(
            sound, follow, shift, [&](uint64_t k) { return start + k; }, [&](uint64_t k) { return end + k; },
            [&](uint64_t k, int64_t d) { return moved(end + k, d); }));
    }
    score.againstMusic = best;
    if (best && best->withinNoise) score.verdict = SeamVerdict::kClean;
    return score;
}

std::string AgainstMusicText(const JoinScore& s) {
    if (!s.againstMusic || s.stepVerdict == SeamVerdict::kClean) return "";
    const JoinScore::AgainstMusic& m = *s.againstMusic;
    if (m.ownFrames) {
        return "    the intro runs into the loop as the file's own frames do: what the step and the "
               "broadband check find there is the music's, not the join's\n";
    }
    if (m.withinNoise) {
        return Format("    the join adds a step of %.0f to the music's own way into the loop's start, within "
                      "the file's own noise there (it or the music jumps by %.0f from frame to frame): what the step and the broadband check "
                      "find is the music's\n",
                      m.addedStep, m.noiseStep);
    }
    return Format("    what leads into the loop's end is not what leads into its start, up to the file's own "
                  "noise (the loop's points are off, or the music leads in otherwise): the step of %.0f that "
                  "the join adds counts as it is\n",
                  m.addedStep);
}

}  // namespace play
