#include "tools/loops/RepeatRuns.h"

#include <algorithm>
#include <cmath>

namespace play {
namespace {

// How much of a loop of the run's lag the run replays, in frames.
size_t Replayed(const RepeatRun& run) { return std::min(run.Length(), run.lag); }

bool Better(const RepeatRun& a, const RepeatRun& b) {
    if (Replayed(a) != Replayed(b)) return Replayed(a) > Replayed(b);
    if (a.Length() != b.Length()) return a.Length() > b.Length();
    return a.lag < b.lag;
}

// The longest run of frames t whose cosine with t + lag, averaged over the
// `smoothing` frames from t on, reaches kResemblance; `cosines` holds them.
RepeatRun LongestRun(const std::vector<float>& cosines, size_t count, size_t lag, size_t smoothing) {
    RepeatRun best{lag, 0, 0};
    if (count < smoothing) return best;
    const double least = kResemblance * double(smoothing);
    double sum = 0;
    for (size_t t = 0; t < smoothing; ++t) sum += cosines[t];
    size_t runFirst = 0;
    bool inRun = false;
    for (size_t t = 0; t + smoothing <= count; ++t) {
        if (t > 0) sum += double(cosines[t + smoothing - 1]) - cosines[t - 1];
        const bool resembles = sum >= least;
        if (resembles && !inRun) runFirst = t;
        if (resembles) {
            const size_t end = t + smoothing;
            if (end - runFirst > best.Length()) best = {lag, runFirst, end};
        }
        inRun = resembles;
    }
    return best;
}

}  // namespace

std::vector<RepeatRun> FindRepeatRuns(const SpectralFrames& frames, size_t shortestLag,
                                      size_t shortestRun, size_t most, const StepProgress& progress) {
    const size_t smoothing =
        std::max<size_t>(1, static_cast<size_t>(std::lround(kResemblanceSeconds * frames.rate / frames.hop)));
    std::vector<RepeatRun> runs;
    std::vector<float> cosines(frames.count);
    const size_t lags = frames.count > shortestRun ? frames.count - shortestRun : 0;
    for (size_t lag = std::max<size_t>(shortestLag, 1); lag <= lags; ++lag) {
        const size_t count = frames.count - lag;
        std::fill_n(cosines.begin(), count, 0.0f);
        for (size_t b = 0; b < frames.bands; ++b) {
            const float* band = frames.Band(b).data();
            const float* later = band + lag;
            float* cosine = cosines.data();
            for (size_t t = 0; t < count; ++t) cosine[t] += band[t] * later[t];
        }
        const RepeatRun run = LongestRun(cosines, count, lag, smoothing);
        if (run.Length() >= shortestRun) runs.push_back(run);
        if (lag % 64 == 0) Report(progress, double(lag) / double(lags));
    }
    std::sort(runs.begin(), runs.end(), Better);
    std::vector<RepeatRun> kept;
    for (const RepeatRun& run : runs) {
        if (kept.size() == most) break;
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const RepeatRun& k) {
            return (k.lag > run.lag ? k.lag - run.lag : run.lag - k.lag) <= 2;
        });
        if (!near) kept.push_back(run);
    }
    Report(progress, 1);
    return kept;
}

}  // namespace play
