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

// The spectral windows, four hops long, of the last frames hold the
// sound's end and silence after it.
constexpr size_t kEndWindows = 5;

struct LagRuns {
    RepeatRun longest;
    RepeatRun last;  // the run that reaches the last frame compared; empty when none does
};

// The longest run of frames t whose cosine with t + lag, averaged over the
// `smoothing` frames from t on, reaches kResemblance, and the run that goes
// on to the last frame; `cosines` holds them.
LagRuns RunsOfLag(const std::vector<float>& cosines, size_t count, size_t lag, size_t smoothing) {
    RepeatRun best{lag, 0, 0};
    if (count < smoothing) return {best, best};
    const double least = kResemblance * double(smoothing);
    double sum = 0;
    for (size_t t = 0; t < smoothing; ++t) sum += cosines[t];
    size_t runFirst = 0, runEnd = 0;
    bool inRun = false;
    for (size_t t = 0; t + smoothing <= count; ++t) {
        if (t > 0) sum += double(cosines[t + smoothing - 1]) - cosines[t - 1];
        const bool resembles = sum >= least;
        if (resembles && !inRun) runFirst = t;
        if (resembles) {
            runEnd = t + smoothing;
            if (runEnd - runFirst > best.Length()) best = {lag, runFirst, runEnd};
        }
        inRun = resembles;
    }
    // The last frames' windows reach past the sound's end, where what they
    // compare with does not: a run that ends that close goes on to the end.
    const bool toTheEnd = runEnd > runFirst && runEnd + kEndWindows >= count;
    return {best, toTheEnd ? RepeatRun{lag, runFirst, count} : RepeatRun{lag, 0, 0}};
}

// At most `most` of `runs`, best first by `better`, no two within two
// frames of lag.
std::vector<RepeatRun> Best(std::vector<RepeatRun> runs, size_t most,
                            bool (*better)(const RepeatRun&, const RepeatRun&)) {
    std::sort(runs.begin(), runs.end(), better);
    std::vector<RepeatRun> kept;
    for (const RepeatRun& run : runs) {
        if (kept.size() == most) break;
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const RepeatRun& k) {
            return (k.lag > run.lag ? k.lag - run.lag : run.lag - k.lag) <= 2;
        });
        if (!near) kept.push_back(run);
    }
    return kept;
}

bool Longer(const RepeatRun& a, const RepeatRun& b) {
    if (a.Length() != b.Length()) return a.Length() > b.Length();
    return a.lag < b.lag;
}

}  // namespace

RepeatRuns FindRepeatRuns(const SpectralFrames& frames, size_t shortestLag, size_t shortestRun,
                          size_t shortestLead, size_t most, const StepProgress& progress) {
    const size_t smoothing =
        std::max<size_t>(1, static_cast<size_t>(std::lround(kResemblanceSeconds * frames.rate / frames.hop)));
    std::vector<RepeatRun> runs, toTheEnd;
    std::vector<float> cosines(frames.count);
    const size_t shortest = std::min(shortestRun, shortestLead);
    const size_t lags = frames.count > shortest ? frames.count - shortest : 0;
    for (size_t lag = std::max<size_t>(shortestLag, 1); lag <= lags; ++lag) {
        const size_t count = frames.count - lag;
        std::fill_n(cosines.begin(), count, 0.0f);
        for (size_t b = 0; b < frames.bands; ++b) {
            const float* band = frames.Band(b).data();
            const float* later = band + lag;
            float* cosine = cosines.data();
            for (size_t t = 0; t < count; ++t) cosine[t] += band[t] * later[t];
        }
        const LagRuns found = RunsOfLag(cosines, count, lag, smoothing);
        if (found.longest.Length() >= shortestRun) runs.push_back(found.longest);
        if (found.last.Length() >= shortestLead) toTheEnd.push_back(found.last);
        if (lag % 64 == 0) Report(progress, double(lag) / double(lags));
    }
    Report(progress, 1);
    return {Best(std::move(runs), most, Better), Best(std::move(toTheEnd), most, Longer)};
}

}  // namespace play
