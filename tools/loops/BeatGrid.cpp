#include "tools/loops/BeatGrid.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace play {
namespace {

struct DeleteTempo {
    void operator()(aubio_tempo_t* tempo) const { del_aubio_tempo(tempo); }
};
struct DeleteOnset {
    void operator()(aubio_onset_t* onset) const { del_aubio_onset(onset); }
};
struct DeleteVector {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

// The tracker follows the energy onset function (what aubiotrack's
// --onset chooses): the loud attacks of kick and bass, on the beat in most
// music. Its default, the spectral flux, rises as much at off-beat
// hi-hats, and it led the tracker to the off-beat for stretches of tens of
// beats in a row.
constexpr const char* kTempoMethod = "energy";

// A steady stretch of tracked beats: this many periods in a row, each
// within this share of the median period.
constexpr size_t kSteadyBeats = 4;
constexpr double kSteadyShare = 0.15;
// The least time between two beats of the grid, as a share of the period.
constexpr double kLeastGap = 0.75;

// Frames between two runs of the trackers: the power of two nearest 11.6 ms,
// which is what aubio's own tools use at 44.1 kHz (512 frames).
uint_t HopFor(uint32_t rate) {
    uint_t hop = 64;
    while (hop * 2 <= rate * 0.0116 * 1.5) hop *= 2;
    return hop;
}

struct Tracked {
    std::vector<uint64_t> beats, onsets;
};

Tracked Track(std::span<const float> mono, uint32_t rate, const StepProgress& progress) {
    const uint_t hop = HopFor(rate);
    const std::unique_ptr<aubio_tempo_t, DeleteTempo> tempo(new_aubio_tempo(kTempoMethod, hop * 2, hop, rate));
    const std::unique_ptr<aubio_onset_t, DeleteOnset> onset(new_aubio_onset("default", hop * 2, hop, rate));
    const std::unique_ptr<fvec_t, DeleteVector> in(new_fvec(hop)), out(new_fvec(1));
    if (!tempo || !onset || !in || !out) throw std::bad_alloc();
    const auto add = [](std::vector<uint64_t>& frames, uint64_t frame) {
        if (frames.empty() || frame > frames.back()) frames.push_back(frame);
    };
    Tracked tracked;
    const size_t steps = mono.size() / hop;
    for (size_t step = 0; step < steps; ++step) {
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(step * hop), hop, in->data);
        aubio_tempo_do(tempo.get(), in.get(), out.get());
        if (out->data[0] != 0) add(tracked.beats, aubio_tempo_get_last(tempo.get()));
        aubio_onset_do(onset.get(), in.get(), out.get());
        if (out->data[0] != 0) add(tracked.onsets, aubio_onset_get_last(onset.get()));
        if (step % 1024 == 0) Report(progress, double(step) / double(steps));
    }
    return tracked;
}

// The median time between two tracked beats, in frames; 0 without two.
uint64_t MedianPeriod(const std::vector<uint64_t>& beats) {
    if (beats.size() < 2) return 0;
    std::vector<uint64_t> periods;
    for (size_t i = 1; i < beats.size(); ++i) periods.push_back(beats[i] - beats[i - 1]);
    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), middle, periods.end());
    return *middle;
}

// The tracked beats from the first of kSteadyBeats periods in a row within
// kSteadyShare of the median period: before that the tracker may still
// follow twice the tempo or the off-beat. The beats before it are laid back
// from there to the sound's start at the median period, down to half a
// period from frame 0.
std::vector<uint64_t> SteadyBeats(const std::vector<uint64_t>& beats, uint64_t period) {
    const auto steady = [&](size_t i) {
        const double off = std::abs(double(beats[i + 1] - beats[i]) - double(period));
        return off <= kSteadyShare * double(period);
    };
    size_t first = 0, inRow = 0;
    for (size_t i = 0; i + 1 < beats.size() && inRow < kSteadyBeats; ++i) {
        inRow = steady(i) ? inRow + 1 : 0;
        if (inRow == 1) first = i;
    }
    if (inRow < kSteadyBeats) return beats;
    std::vector<uint64_t> laid;
    for (double beat = double(beats[first]) - double(period); beat > -double(period) / 2; beat -= double(period)) {
        laid.push_back(static_cast<uint64_t>(std::max(0.0, std::round(beat))));
    }
    std::reverse(laid.begin(), laid.end());
    laid.insert(laid.end(), beats.begin() + static_cast<std::ptrdiff_t>(first), beats.end());
    return laid;
}

// The onset nearest to `beat` within `reach` frames, or the beat itself.
uint64_t NearestOnset(const std::vector<uint64_t>& onsets, uint64_t beat, uint64_t reach) {
    uint64_t best = beat, distance = reach + 1;
    const auto next = std::lower_bound(onsets.begin(), onsets.end(), beat);
    if (next != onsets.end() && *next - beat < distance) {
        best = *next;
        distance = *next - beat;
    }
    if (next != onsets.begin() && beat - *(next - 1) < distance) best = *(next - 1);
    return best;
}

uint64_t Tolerance(uint32_t rate) { return static_cast<uint64_t>(std::llround(kOnBeatSeconds * rate)); }

}  // namespace

size_t BeatGrid::BeatsBetween(uint64_t from, uint64_t to) const {
    const uint64_t tolerance = Tolerance(rate);
    const auto at = [&](uint64_t frame) {
        return std::lower_bound(beats.begin(), beats.end(), frame > tolerance ? frame - tolerance : 0);
    };
    return static_cast<size_t>(at(to) - at(from));
}

bool BeatGrid::OnBeat(uint64_t frame) const {
    const uint64_t tolerance = Tolerance(rate);
    const auto next = std::lower_bound(beats.begin(), beats.end(), frame);
    if (next != beats.end() && *next - frame <= tolerance) return true;
    return next != beats.begin() && frame - *(next - 1) <= tolerance;
}

BeatGrid TrackBeats(std::span<const float> mono, uint32_t rate, const StepProgress& progress) {
    const Tracked tracked = Track(mono, rate, progress);
    BeatGrid grid;
    grid.rate = rate;
    const uint64_t period = MedianPeriod(tracked.beats);
    if (period == 0) return grid;
    for (const uint64_t steady : SteadyBeats(tracked.beats, period)) {
        const uint64_t beat = NearestOnset(tracked.onsets, steady, period / 4);
        // A beat too soon after the last, where the tracker followed twice
        // the tempo for a while, is left out.
        if (grid.beats.empty() || beat >= grid.beats.back() + kLeastGap * double(period)) grid.beats.push_back(beat);
    }
    // The tracker's period is whole steps; the beats moved to onsets, over
    // the whole sound, give the tempo more closely: the periods between
    // each two (a missed beat makes two) over the frames they span.
    double periods = 0;
    for (size_t i = 1; i < grid.beats.size(); ++i) {
        periods += std::round(double(grid.beats[i] - grid.beats[i - 1]) / double(period));
    }
    const double span = double(grid.beats.back() - grid.beats.front());
    grid.bpm = periods > 0 ? 60.0 * rate * periods / span : 60.0 * rate / double(period);
    Report(progress, 1);
    return grid;
}

}  // namespace play
