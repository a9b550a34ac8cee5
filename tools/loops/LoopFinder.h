// The loop in untagged music: where the track starts to repeat itself, so
// that an author can tag or cut it without listening through it.
//
// How to call it (tornello-play --find-loop FILE):
//
//   const SoundFile file = ReadSoundFile(path);  // WAV, Ogg Vorbis or MP3
//   const Pcm16 track = ...;  // decoded whole: ReadOggLoop(file).pcm for Ogg
//                             // (tools/OggLoopReading.h); the host's decoder
//                             // for WAV and MP3 (tools/OpenedDecoder.h)
//   const LoopSearch search = FindLoops(track, [](const char* stage, double done) {
//       std::fprintf(stderr, "\rsearching for the loop: %s %3.0f%%", stage, done * 100);
//   });
//   if (search.candidates.empty()) { /* no loop: the music never repeats */ }
//   for (const LoopCandidate& c : search.candidates) { /* best first */ }
//
// FindLoops reads the whole track and returns at most kMostCandidates
// loops, best first; none is no error. The progress callback is called on
// the caller's thread, about a hundred and fifty times for a 3-minute
// track, with `done` rising from 0 to 1 over the whole search. A 3-minute
// stereo track at 44.1 kHz takes about a second on one core, and memory
// about the size of its 16-bit PCM over what it holds.
//
// The search, in three steps (and tools/loops/HeardOnce.h for loops that
// the track holds once, ranked with the others):
//   1. aubio tracks the beats; FFTW measures band energies every 23 ms.
//   2. For every lag from kShortestLoopSeconds on, the stretches where the
//      spectra resemble those one lag later (tools/RepeatRuns.h); the lags
//      that would replay the most of a loop of their length go on.
//   3. For each of them the waveform gives the exact length, the span over
//      which the track repeats, and the frame where that begins
//      (tools/WaveformRepeat.h); the join at the loop's end is then
//      matched frame by frame within kJoinSearchSeconds, as
//      tools/LoopSuggestion.h does for a tagged loop, and the joins that a
//      listener hears are scored as tools/SeamScore.h scores them.
//
// A loop starts where the repetition begins, the earliest of the starts
// that play the same music: any later start inside the repeating span,
// with the same length, would play it too, with more of the track heard
// once as intro. Whether the start and the end fall on the beat is told,
// and weighs in the ranking of loops of different lengths.
//
// No loop is found where the waveform nowhere goes on repeating, block
// after block of 23 ms (tools/WaveformRepeat.h), for kLeastReplaySeconds
// from a loop's start, or where what repeats correlates with the music a
// loop length later by less than kLeastSimilarity. The same music played
// again, even through a lossy codec, repeats for as long as it is played
// again; noise and a sweep never repeat, and bars that share their drums
// and chords but not their melody repeat for no longer than a note.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/sound/Pcm16.h"
#include "tools/seam/SeamScore.h"

namespace play {

// No loop is shorter.
inline constexpr double kShortestLoopSeconds = 1;
// The least a loop must be heard again, and how alike (see above).
inline constexpr double kLeastReplaySeconds = 2;
inline constexpr double kLeastSimilarity = 0.9;
// The least that must lead into a loop heard once as into the track's end.
inline constexpr double kLeastLeadSeconds = 1;
// How far around the length that the waveform gives the join is matched.
inline constexpr double kJoinSearchSeconds = 0.001;
inline constexpr size_t kMostCandidates = 5;
// The rank's preference for long loops: a loop of this length counts half.
inline constexpr double kLongLoopSeconds = 4;

// How the loop was found.
enum class LoopKind {
    kRepeats,     // the track plays it again a loop length later
    kHeardOnce,   // it ends at the track's end, and what leads into both its ends agrees
    kWholeTrack,  // the whole track, its end joining its start (LOOPSTART=1)
};

struct LoopCandidate {
    LoopKind kind = LoopKind::kRepeats;
    uint64_t start = 0;   // the loop's first frame (LOOPSTART)
    uint64_t length = 0;  // frames (LOOPLENGTH)
    double startSeconds = 0;
    double lengthSeconds = 0;
    // Frames from `start` on that the track plays again `length` later: at
    // least a whole loop where the track holds the loop twice. For a loop
    // heard once, the frames that lead into both its ends alike and any of
    // its start heard again after its end; none for a whole track.
    uint64_t replayed = 0;
    // The waveform correlation of those frames (at most one loop of them)
    // with what follows a loop length later: 1 for the same samples. For a
    // loop heard once, that of what leads into its start and into its end;
    // for a whole track, the continuity of the spectra across its join.
    double similarity = 0;
    // How much of the track, 0 to 1, is the loop or its repeats: from
    // `start` to where the repetition ends.
    double coverage = 0;
    bool startOnBeat = false;  // a beat lies within kOnBeatSeconds (tools/BeatGrid.h)
    bool endOnBeat = false;    // of start + length
    size_t beats = 0;          // beats tracked inside the loop
    JoinScore loopJoin;                  // loop -> loop: the loop's end back to its start
    std::optional<JoinScore> introJoin;  // intro -> loop, where the loop starts after frame 0
    // What the candidates are ranked by, 0 to 1: the similarity, times the
    // share of the loop replayed (at most 1; for a loop heard once, its
    // lead-in over kLeastReplaySeconds; 1 for a whole track), times length / (length +
    // kLongLoopSeconds), times 0.85 for the start and again for the end
    // when off the beat (where beats were found), times 0.6 for a loop join
    // that may click and 0.3 for one that clicks. A loop replayed whole
    // thus ranks above the loop twice as long that is replayed half. Loops
    // whose join clicks come after all others, whatever their rank.
    double rank = 0;

    // The worse of its joins' verdicts.
    SeamVerdict Verdict() const {
        return introJoin ? std::max(loopJoin.verdict, introJoin->verdict) : loopJoin.verdict;
    }
};

struct LoopSearch {
    std::vector<LoopCandidate> candidates;  // best first; empty when no loop was found
    double bpm = 0;                         // the tempo tracked (tools/BeatGrid.h); 0 when none
    size_t lagsTried = 0;                   // candidates whose waveform was examined
};

// `stage` names the step ("beats", "spectra", "repeats", "waveform");
// `done` is the whole search's progress, from 0 to 1.
using LoopSearchProgress = std::function<void(const char* stage, double done)>;

LoopSearch FindLoops(const Pcm16& track, const LoopSearchProgress& progress = {});

}  // namespace play
