// The merged sample of an intro and a loop: a generated sample of the bank,
// named "gen_<intro>_<loop>", exactly as long as the loop, primed with the
// beginning of the intro and played looped on a channel while the fill
// thread streams the rest of the intro and then the loop into it.
//
// Where the merge meets threads and stale data, it works like this (one
// place for all of it):
//
// - Workers and the record's lifetime. PlayTornello counts its worker in
//   activeWorkers before the detached thread starts (StartDetachedWorker);
//   if no thread can be started it uncounts it again and nothing is claimed,
//   so mergeBusy stays clear. The worker's last access to the record is the
//   uncounting. DestroyRunObject waits until the count is 0 (WaitForWorkers)
//   before it stops the fill thread and frees or stores the record, so
//   neither the RunState nor the host's RunData goes away under a worker.
//   PlayWorker itself counts nothing: the Ogg worker calls it directly and
//   is counted by whoever started it.
// - A running fill thread is ended before anything re-primes, stops,
//   replaces or converts what it reads. On the host's thread (a preload,
//   the same-pair restart) with StopFillThread, which joins it. On a worker
//   (PlayWorker) with StopFillThreadFromWorker: stopRequested is set, the
//   worker waits until the fill thread has cleared fillThread, then clears
//   stopRequested; the host's thread reaps the thread object later. Every
//   merge does this first, whatever generationActive says, because the
//   conversions replace the very images the fill copies from. No fill
//   thread starts while mergeBusy is held (StartFillThread checks it again
//   after publishing its handle).
// - Never re-prime while a merge runs: the same-pair restart on the host's
//   thread holds mergeBusy for its duration, like a merge, so an Ogg
//   worker's merge cannot start under it, and it does nothing when a merge
//   holds the flag.
// - Stale geometry. A merge clears the recorded offsets and sizes when it
//   records a new pair and stores the new ones only once both images have
//   been located, so after a failed merge the recorded pair counts as not
//   built and any fill of it copies nothing (a ring of 0 bytes measures no
//   advance). Priming, for a merge and for a restart, first checks the
//   recorded offsets and sizes against the images' current lengths
//   (HostGetSampleInfo); if they do not fit it copies nothing, clears them,
//   and the pair counts as not built. PlayTornello then merges that pair
//   afresh on a worker, as for a new pair.
// - The fill counts 88.2 bytes per millisecond whatever the format of the
//   merged PCM (Ogg and MP3 sources keep their decoder's); that stays so.
#pragma once

#include <cstdint>

#include "extension/Records.h"
#include "host/HostRuntime.h"
#include "playback/FillThreadControl.h"

namespace tornello {

// Builds and primes the merged sample of `intro` and `loop`: converts both
// to PCM WAV images, adds (or replaces) "gen_<intro>_<loop>" as a copy of
// the loop's image, locates both PCM blocks and copies the beginning of the
// stream into the merged PCM. True when the merged sample is in the bank
// and primed. The caller holds mergeBusy.
bool BuildMergedSample(RunData* runData, SampleHandle intro, SampleHandle loop,
                       MergeThread thread);

// On the host's thread, with mergeBusy held: primes the merged sample again
// for the pair it was built from, with the recorded offsets and sizes, and
// sets generationActive. Does nothing unless handle >= 1 and handle is the
// object's merged sample. True when it primed; false also when the recorded
// geometry no longer fits the stored images (the pair then counts as not
// built).
bool RestartMerged(RunData* runData, SampleHandle handle);

// Starts the merged sample looped on `channel`, `loops` times, with play
// flags 48 when the application option bit of value 8 is set, else 16.
void PlayMerged(RunData* runData, int32_t channel, int32_t loops);

}  // namespace tornello
