#include "tools/loops/HeardOnce.h"

#include <algorithm>
#include <cmath>

#include "tools/loops/WaveformRepeat.h"
#include "tools/seam/LoopJoinScore.h"
#include "tools/seam/LoopSuggestion.h"
#include "tools/seam/SeamScore.h"

namespace play {
namespace {

// How far around the lag that the spectra give the waveform looks, in hops.
constexpr uint64_t kLagSearchHops = 2;
// Spectral frames on each side of a whole track's join. The last frames'
// windows (four hops) reach past the end: the end's side starts before them.
constexpr size_t kSideFrames = 6;
constexpr size_t kWindowHops = 4;
// Moments of the track whose continuity is measured, at most.
constexpr size_t kMomentsMeasured = 400;

uint64_t Frames(double seconds, uint32_t rate) { return static_cast<uint64_t>(std::llround(seconds * rate)); }

// The mean cosine of the kSideFrames spectral frames up to `before` with
// the kSideFrames frames from `after` on.
double Continuity(const SpectralFrames& spectra, size_t before, size_t after) {
    double sum = 0;
    for (size_t i = 0; i < kSideFrames; ++i) {
        for (size_t j = 0; j < kSideFrames; ++j) {
            double cosine = 0;
            for (size_t b = 0; b < spectra.bands; ++b) {
                const std::span<const float> band = spectra.Band(b);
                cosine += double(band[before - i]) * band[after + j];
            }
            sum += cosine;
        }
    }
    return sum / double(kSideFrames * kSideFrames);
}

// The continuity of the track at its less smooth moments (a note or chord
// that changes): the lower quartile over moments spread across it,
// measured as across the join.
double OrdinaryContinuity(const SpectralFrames& spectra) {
    const size_t first = kSideFrames + kWindowHops, last = spectra.count - kSideFrames;
    if (last <= first) return 0;
    const size_t step = std::max<size_t>(1, (last - first) / kMomentsMeasured);
    std::vector<double> values;
    for (size_t at = first; at < last; at += step) values.push_back(Continuity(spectra, at - kWindowHops - 1, at));
    const size_t quartile = values.size() / 4;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(quartile), values.end());
    return values[quartile];
}

}  // namespace

void PlaceCandidate(LoopCandidate& c, const TrackViews& views, uint64_t repeatEnd) {
    const Pcm16& track = views.track;
    const uint64_t frames = track.Frames();
    c.startSeconds = track.Seconds(c.start);
    c.lengthSeconds = track.Seconds(c.length);
    c.coverage = double(std::min(frames, std::max(repeatEnd, c.start + c.length)) - c.start) / double(frames);
    c.startOnBeat = views.grid.OnBeat(c.start);
    c.endOnBeat = views.grid.OnBeat(c.start + c.length);
    c.beats = views.grid.BeatsBetween(c.start, c.start + c.length);
    // The intro runs into the loop as the track's own frames do.
    if (c.start > 0) c.introJoin = ScoreLoopJoin(track, c.start, c.start, frames);
}

std::optional<LoopCandidate> ExamineLoopToTheEnd(const TrackViews& views, const RepeatRun& run) {
    const Pcm16& track = views.track;
    const uint64_t frames = track.Frames(), hop = views.spectra.hop;
    const uint64_t coarse = run.lag * hop;
    if (coarse >= frames) return std::nullopt;
    // Music that the track plays again over half a loop and more is the
    // repetition search's: a loop of it heard again, or two plays of one.
    if (2 * run.Length() >= run.lag) return std::nullopt;
    const uint64_t lag = ExactLag(views.mono, run.first * hop, frames - coarse, coarse, kLagSearchHops * hop);
    if (lag >= frames) return std::nullopt;

    // The loop ends at the track's end; what leads into its start is what
    // leads into the end.
    LoopCandidate c;
    c.kind = LoopKind::kHeardOnce;
    const uint64_t start = frames - lag;
    const uint64_t leadFirst = std::min(start, run.first * hop);
    const uint64_t lead = std::min(start - leadFirst, Frames(kLeadCompareSeconds, track.rate));
    if (start == 0 || lead == 0) return std::nullopt;
    c.similarity = WaveformSimilarity(views.mono, start - lead, lag, lead);
    if (c.similarity < kLeastLeadSimilarity) return std::nullopt;

    const LoopSuggestion join = SuggestLoopLength(track, start, lag, Frames(kJoinSearchSeconds, track.rate));
    c.start = start;
    c.length = join.suggestedLength;
    c.loopJoin = join.suggestedJoin;
    // The frames that sound again a loop later: the lead-in, and any of the
    // loop's start heard again after its end.
    c.replayed = std::min(frames - c.start, (run.end - run.first) * hop);
    PlaceCandidate(c, views, frames);
    return c;
}

std::optional<LoopCandidate> ExamineWholeTrackLoop(const TrackViews& views) {
    const Pcm16& track = views.track;
    const SpectralFrames& spectra = views.spectra;
    if (track.Frames() < 3 || spectra.count < 2 * (kSideFrames + kWindowHops) + 2) return std::nullopt;
    const double across = Continuity(spectra, spectra.count - kWindowHops - 1, 0);
    const double ordinary = OrdinaryContinuity(spectra);
    if (ordinary < kLeastContinuity || across < kLeastContinuity) return std::nullopt;

    LoopCandidate c;
    c.kind = LoopKind::kWholeTrack;
    c.start = 1;
    c.length = track.Frames() - 1;
    c.loopJoin = ScoreLoopJoin(track, c.start, c.start + c.length, track.Frames());
    if (c.loopJoin.verdict != SeamVerdict::kClean) return std::nullopt;
    c.similarity = across;
    c.replayed = 0;
    PlaceCandidate(c, views, track.Frames());
    return c;
}

}  // namespace play
