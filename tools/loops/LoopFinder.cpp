#include "tools/loops/LoopFinder.h"

#include <algorithm>
#include <cmath>

#include "tools/loops/BeatGrid.h"
#include "tools/loops/HeardOnce.h"
#include "tools/seam/LoopSuggestion.h"
#include "tools/sound/MonoMix.h"
#include "tools/loops/RepeatRuns.h"
#include "tools/seam/SeamScore.h"
#include "tools/loops/SpectralFrames.h"
#include "tools/loops/WaveformRepeat.h"

namespace play {
namespace {

// Lags that go on from the spectra to the waveform.
constexpr size_t kNominated = 8;
// The spectra's runs are measured over windows of half a second: a run
// shorter than the replay asked for by this much may still reach it.
constexpr double kRunLeeway = 0.75;
// Loops whose lengths differ by less than this are the same loop.
constexpr double kSameLoopSeconds = 0.002;
// Starts this close are the same place in the music (a lossy decode may
// shift where a repetition is found to begin).
constexpr double kSameStartSeconds = 0.05;
// The rank's factors for an edge off the beat and for a join that may
// click or clicks.
constexpr double kOffBeat = 0.85;
constexpr double kMayClick = 0.6;
constexpr double kClicks = 0.3;

// Where each step's progress falls in the whole search's: about the share
// of the time each takes (bench/LoopFinderBench.cpp).
struct Stage {
    const char* name;
    double from, to;
};
constexpr Stage kBeats{"beats", 0.0, 0.45};
constexpr Stage kSpectra{"spectra", 0.45, 0.52};
constexpr Stage kRepeats{"repeats", 0.52, 0.9};
constexpr Stage kWaveform{"waveform", 0.9, 1.0};

StepProgress ForStage(const LoopSearchProgress& progress, const Stage& stage) {
    if (!progress) return {};
    return [&progress, stage](double done) { progress(stage.name, stage.from + (stage.to - stage.from) * done); };
}

uint64_t Frames(double seconds, uint32_t rate) { return static_cast<uint64_t>(std::llround(seconds * rate)); }

double JoinFactor(SeamVerdict verdict) {
    switch (verdict) {
        case SeamVerdict::kClean: return 1;
        case SeamVerdict::kMayClick: return kMayClick;
        case SeamVerdict::kClicks: return kClicks;
    }
    return kClicks;
}

// How much of what the candidate's kind can show is shown, 0 to 1.
double Shown(const LoopCandidate& c, uint32_t rate) {
    switch (c.kind) {
        case LoopKind::kRepeats: return std::min(1.0, double(c.replayed) / double(c.length));
        case LoopKind::kHeardOnce: return std::min(1.0, double(c.replayed) / double(Frames(kLeastReplaySeconds, rate)));
        case LoopKind::kWholeTrack: return 1;
    }
    return 0;
}

double Rank(const LoopCandidate& c, const BeatGrid& grid, uint32_t rate) {
    const double replayed = Shown(c, rate);
    const double longLoop = double(c.length) / (double(c.length) + kLongLoopSeconds * rate);
    double beat = 1;
    if (!grid.beats.empty()) beat = (c.startOnBeat ? 1 : kOffBeat) * (c.endOnBeat ? 1 : kOffBeat);
    return c.similarity * replayed * longLoop * beat * JoinFactor(c.loopJoin.verdict);
}

// The loop that a run of resembling spectra points to, checked on the
// waveform; none when the waveform does not repeat enough.
std::optional<LoopCandidate> Examine(const Pcm16& track, std::span<const float> mono, const BeatGrid& grid,
                                     const SpectralFrames& spectra, const RepeatRun& run) {
    const uint32_t rate = track.rate;
    const uint64_t hop = spectra.hop;
    const uint64_t lag = ExactLag(mono, run.first * hop, run.end * hop, run.lag * hop, 2 * hop);
    const std::optional<RepeatSpan> span = MeasureRepeatSpan(track, mono, lag);
    if (!span || span->end <= span->first) return std::nullopt;

    LoopCandidate c;
    c.start = span->first;
    c.replayed = span->end - c.start;
    if (c.replayed < Frames(kLeastReplaySeconds, rate)) return std::nullopt;

    const LoopSuggestion join = SuggestLoopLength(track, c.start, lag, Frames(kJoinSearchSeconds, rate));
    c.length = join.suggestedLength;
    c.loopJoin = join.suggestedJoin;
    c.similarity = WaveformSimilarity(mono, c.start, c.length, std::min(c.replayed, c.length));
    if (c.similarity < kLeastSimilarity) return std::nullopt;

    PlaceCandidate(c, {track, mono, grid, spectra}, span->end + c.length);
    return c;
}

// A section played four times also repeats as two plays of it: the loop
// twice as long replays as much, and the preference for long loops would
// put it first. A candidate that is a whole number of plays of a shorter
// one, from about the same start and with a join no worse, is that shorter
// loop played more than once: the shorter one goes first.
void PreferTheLoopOverItsRepeats(std::vector<LoopCandidate>& candidates, uint32_t rate) {
    const uint64_t near = Frames(kSameStartSeconds, rate);
    const uint64_t same = Frames(kSameLoopSeconds, rate);
    auto repeats = [&](const LoopCandidate& longer, const LoopCandidate& shorter) {
        if (shorter.length == 0 || longer.length <= shorter.length) return false;
        const uint64_t plays = (longer.length + shorter.length / 2) / shorter.length;
        const uint64_t whole = plays * shorter.length;
        const uint64_t off = whole > longer.length ? whole - longer.length : longer.length - whole;
        const uint64_t apart = longer.start > shorter.start ? longer.start - shorter.start
                                                            : shorter.start - longer.start;
        return plays >= 2 && off <= same * plays && apart <= near &&
               shorter.loopJoin.verdict <= longer.loopJoin.verdict;
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            if (repeats(candidates[i], candidates[j])) {
                const LoopCandidate shorter = candidates[j];
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
                candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(i), shorter);
                j = i;  // look again from the one moved ahead
            }
        }
    }
}

// A loop heard once to the track's end whose length is two plays or more
// of a loop the track plays again whole is those plays of it, not a loop of
// its own: the shorter one says it.
void DropPlaysOfRepeatedLoops(std::vector<LoopCandidate>& found, uint32_t rate) {
    const uint64_t same = Frames(kSameLoopSeconds, rate);
    const auto playsOf = [&](const LoopCandidate& longer, const LoopCandidate& shorter) {
        if (shorter.kind != LoopKind::kRepeats || shorter.replayed < shorter.length) return false;
        if (shorter.length == 0 || longer.length < 2 * shorter.length - same) return false;
        const uint64_t plays = (longer.length + shorter.length / 2) / shorter.length;
        const uint64_t whole = plays * shorter.length;
        return (whole > longer.length ? whole - longer.length : longer.length - whole) <= same * plays;
    };
    std::vector<LoopCandidate> kept;
    for (const LoopCandidate& c : found) {
        const bool plays = c.kind == LoopKind::kHeardOnce &&
                           std::any_of(found.begin(), found.end(), [&](const LoopCandidate& k) { return playsOf(c, k); });
        if (!plays) kept.push_back(c);
    }
    found = std::move(kept);
}

}  // namespace

LoopSearch FindLoops(const Pcm16& track, const LoopSearchProgress& progress) {
    LoopSearch search;
    const uint32_t rate = track.rate;
    if (rate == 0 || track.Frames() < Frames(kShortestLoopSeconds + kLeastLeadSeconds, rate)) {
        if (progress) progress(kWaveform.name, 1);
        return search;
    }
    const std::vector<float> mono = MonoMix(track);
    const BeatGrid grid = TrackBeats(mono, rate, ForStage(progress, kBeats));
    search.bpm = grid.bpm;
    const SpectralFrames spectra = MeasureSpectralFrames(mono, rate, ForStage(progress, kSpectra));
    const auto hops = [&](double seconds) { return static_cast<size_t>(seconds * rate / spectra.hop); };
    const RepeatRuns runs =
        FindRepeatRuns(spectra, hops(kShortestLoopSeconds), hops(kLeastReplaySeconds * kRunLeeway),
                       hops(kLeastLeadSeconds), kNominated, ForStage(progress, kRepeats));

    const StepProgress waveform = ForStage(progress, kWaveform);
    const TrackViews views{track, mono, grid, spectra};
    const double examined = double(runs.replaying.size() + runs.toTheEnd.size() + 1);
    std::vector<LoopCandidate> found;
    const auto keep = [&](std::optional<LoopCandidate> c) {
        if (c) {
            c->rank = Rank(*c, grid, rate);
            found.push_back(*c);
        }
        ++search.lagsTried;
        Report(waveform, double(search.lagsTried) / examined);
    };
    for (const RepeatRun& run : runs.replaying) keep(Examine(track, mono, grid, spectra, run));
    for (const RepeatRun& run : runs.toTheEnd) keep(ExamineLoopToTheEnd(views, run));
    keep(ExamineWholeTrackLoop(views));
    DropPlaysOfRepeatedLoops(found, rate);
    // A loop whose join clicks goes after every loop whose join does not,
    // however well it repeats: it cannot be shipped as it is. Of equal
    // ranks, a loop the track plays again goes first: it starts where the
    // repetition begins, the earliest start of that music.
    std::stable_sort(found.begin(), found.end(), [](const LoopCandidate& a, const LoopCandidate& b) {
        const bool aClicks = a.loopJoin.verdict == SeamVerdict::kClicks;
        const bool bClicks = b.loopJoin.verdict == SeamVerdict::kClicks;
        if (aClicks != bClicks) return bClicks;
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.kind < b.kind;
    });
    const uint64_t same = Frames(kSameLoopSeconds, rate);
    for (const LoopCandidate& c : found) {
        if (search.candidates.size() == kMostCandidates) break;
        const bool known = std::any_of(search.candidates.begin(), search.candidates.end(), [&](const LoopCandidate& k) {
            return (k.length > c.length ? k.length - c.length : c.length - k.length) <= same;
        });
        if (!known) search.candidates.push_back(c);
    }
    PreferTheLoopOverItsRepeats(search.candidates, rate);
    Report(waveform, 1);
    return search;
}

}  // namespace play
