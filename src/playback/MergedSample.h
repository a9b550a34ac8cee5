// The merged sample of an intro and a loop: a generated sample of the bank,
// named "gen_<intro>_<loop>", exactly as long as the loop, primed with the
// beginning of the intro and played looped on a channel while the fill
// thread streams the rest of the intro and then the loop into it.
//
// Where the merge meets threads and stale data, it works like this (one
// place for all of it):
//
// - Every merge holds mergeBusy (MergeClaim), on the host's thread (a
//   preload, the same-pair restart) or on a worker. Workers hold a counted
//   reference to the RunState and a snapshot of the host's values, so that
//   the object may go (DestroyRunObject does not wait for them) while they
//   run.
// - Whether the music may sound is decided by the state's MusicLife: a
//   worker plays only with the ticket of the request that started it, and
//   only while the object is live (or parked with the option that keeps
//   music playing). A worker whose object is gone drops what it made.
// - Each merge makes a new Playback, the one owner of the pair's decode,
//   ring and progress; the previous pair's is halted (its fill stopped,
//   which waits for one copy at most and never for a decoder) and, once
//   the new merged sample is stored, replaced. A same-pair restart primes
//   the same playback again under its ring lock, on the host's thread.
// - The bank (bank/SampleBank.h) orders every copy from or into a stored
//   image against every replace or delete, by any object; no rule is held
//   across a decode. A source is the one a merge was given only while the
//   bank holds the very bytes that were read from it: a sample the game
//   put in its place is never replaced, renamed or decoded.
// - A merge that fails after its merged sample was added removes it: the
//   status is then 0, not data lost. Priming first checks the geometry
//   against the images' current lengths; if it does not fit it copies
//   nothing, and PlayTornello merges that pair afresh on a worker.
// - The fill counts the play position at the merged sample's own byte rate,
//   read from its format chunk when it is built. An intro and a loop of two
//   formats are both converted again first, to 16-bit PCM with the larger
//   channel count and the higher rate of the two.
#pragma once

#include <cstdint>
#include <memory>

#include "host/HostSnapshot.h"
#include "playback/PairStream.h"
#include "playback/Priming.h"
#include "playback/RunState.h"

namespace tornello {

// [worker & merge claimed | host & merge claimed] Builds and primes the
// merged sample of `intro` and `loop`: converts both
// to PCM WAV images, adds (or replaces) "gen_<intro>_<loop>" as a copy of
// the loop's image, locates both PCM blocks and copies the beginning of the
// stream into the merged PCM. True when the merged sample is in the bank
// and primed. The caller holds mergeBusy. A pair that names the object's
// own merged sample is refused before anything is stopped or deleted.
//
// `start` says whether the merged sample is about to be played: then a
// pair whose decoders announce their sizes (and whose sources differ and
// share one format) is not decoded whole first. Only the head of its
// stream is decoded here; the merged sample is made from the loop's
// decode, primed with that head, and the playback keeps the decode for its
// fill thread, which decodes the rest ahead of the player and puts each
// image into the bank when it is whole. Otherwise
// both sources are converted first, as a preload does.
enum class MergeStart { kWhole, kWhilePlaying };
bool BuildMergedSample(RunState& state, const HostSnapshot& host, SampleHandle intro,
                       SampleHandle loop, MergeStart start = MergeStart::kWhole);

// [worker & merge claimed] The same for a pair whose decode is already
// open (`stream`, of the intro and loop samples it names), merged as a
// pair that plays while it is decoded.
bool BuildMergedSampleFromStream(RunState& state, const HostSnapshot& host,
                                 std::shared_ptr<PairStream> stream);

// [any] Process-wide: whether merges about to play may start before their
// sources are decoded whole (the default), or always decode them first.
// For comparing the two ways in tests and benchmarks.
void AllowStreamingStart(bool allowed);
bool StreamingStartAllowed();

// [host & merge claimed] Primes the merged sample again for the pair it
// was built from, with the recorded offsets and sizes, and sets
// generationActive; never waits for a decoder. Does nothing unless handle >= 1 and handle is the
// object's merged sample. True when it primed; false also when the recorded
// geometry no longer fits the stored images (the pair then counts as not
// built).
// Once primed, starts it again as PlayMerged does (with `ticket`), before
// any cycle of a fill that still runs can look at it.
bool RestartMerged(RunState& state, const HostSnapshot& host, SampleHandle handle,
                   int32_t channel, int32_t loops, uint32_t ticket);

// [worker | host & merge claimed] Starts the merged sample looped on
// `channel`, `loops` times, with play flags 48 when the application option
// bit of value 8 is set, else 16, if the request of `ticket` may still
// sound (MusicLife). True when it was started.
bool PlayMerged(RunState& state, const HostSnapshot& host, int32_t channel, int32_t loops,
                uint32_t ticket);

}  // namespace tornello
