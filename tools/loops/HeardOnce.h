// Loops that a track holds only once, so that nothing repeats a loop length
// later: what the repetition search (tools/loops/LoopFinder.h) cannot find.
//
// - A loop that ends at the track's end: an intro, the loop, and the file
//   ends where the loop does, perhaps with a second or two of the loop's
//   start after it. Its join sounds like the music going on where what
//   leads into the track's end sounds as what leads into the loop's start:
//   the same notes and loudness, spectral frame after frame
//   (RepeatRuns::toTheEnd), then the same waveform, whose correlation
//   gives the exact length.
// - A whole track that loops from its end to its start. Nothing leads into
//   its start; its end joins the start well where the join is clean and
//   the spectra across it follow each other as closely as they do at an
//   ordinary moment of the track. The module reads LOOPSTART=0 as no loop,
//   so the loop starts at frame 1 and ends at the last frame: frame 0 is
//   heard once, as an intro of one frame.
#pragma once

#include <optional>
#include <span>

#include "tools/loops/BeatGrid.h"
#include "tools/loops/LoopFinder.h"
#include "tools/loops/RepeatRuns.h"
#include "tools/loops/SpectralFrames.h"

namespace play {

// What the waveform before the loop's start and before the track's end
// must share, at least: the same music through a lossy codec stays above it.
inline constexpr double kLeastLeadSimilarity = 0.9;
// How much of the lead-in the waveform compares, at most.
inline constexpr double kLeadCompareSeconds = 2;
// The least continuity across a whole track's join (the mean cosine of the
// spectral frames on either side), and the least that the track's own must
// reach at its lower quartile (where its notes change): noise, whose frames
// resemble nothing, stays near 0; music whose end is unlike its start goes
// below it.
inline constexpr double kLeastContinuity = 0.1;

struct TrackViews {
    const Pcm16& track;
    std::span<const float> mono;
    const BeatGrid& grid;
    const SpectralFrames& spectra;
};

// Fills in what follows from a candidate's start and length: its times,
// coverage (to `repeatEnd`, where the music stops playing it again), beats
// and intro join.
void PlaceCandidate(LoopCandidate& c, const TrackViews& views, uint64_t repeatEnd);

// The loop that ends at the track's end, a run's lag long, where the
// waveform leading into both ends agrees; none otherwise. Its rank is left
// to the caller.
std::optional<LoopCandidate> ExamineLoopToTheEnd(const TrackViews& views, const RepeatRun& run);

// The whole track as a loop (LOOPSTART=1, to the last frame) where its end
// joins its start well; none otherwise. Its rank is left to the caller.
std::optional<LoopCandidate> ExamineWholeTrackLoop(const TrackViews& views);

}  // namespace play
