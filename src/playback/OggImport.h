// The Ogg loop-tag import: a tagged Ogg Vorbis sample of the bank becomes
// two generated samples, "gen_intro_<h>" and "gen_loop_<h>", cached in the
// RunState under the source's handle, and (for oggLoopTag) is then played
// as intro once, loop repeated.
#pragma once

#include <cstdint>
#include <optional>

#include "host/HostSnapshot.h"
#include "playback/RunState.h"

namespace tornello {

// Deletes the cached pair from the bank and empties the cache; nothing
// happens when the cache is empty. The fill thread may be copying from
// those very samples, so a running one is stopped first; it resumes on the
// next tick and then finds its sources gone. The caller holds mergeBusy,
// which keeps merges (that convert the cached samples in place) and new
// fill threads out.
void DropOggCache(RunState& state, const HostSnapshot& host);

// Splits the Ogg sample `source` by its loop tags and adds the two images to
// the bank as the new cached pair. False, with the cache untouched, when the
// sample cannot be read or is not an Ogg image.
bool GenerateOggPair(RunState& state, const HostSnapshot& host, SampleHandle source);

// oggLoopTag of a sample not cached, split while its music plays
// (TaggedSplit): the generated samples are added with placeholders, the
// merged sample is made from the loop's image and primed with the head of
// the decode, and the fill decodes the rest and stores each half when it
// is whole. Nothing when the split cannot stream (streaming starts are not
// allowed, or the sized split does not apply): the caller splits whole
// first. Otherwise whether the music was started.
std::optional<bool> SplitWhilePlaying(RunState& state, const HostSnapshot& host,
                                      SampleHandle source, int32_t channel, int32_t loops,
                                      uint32_t ticket);

// Body of the oggLoopTag worker, which holds oggBusy: waits for mergeBusy
// (a PlayTornello merge may hold it) and keeps it for the whole job, so
// that no other merge comes between the import and its play; reuses the
// cached pair of `source` or builds it anew, and merges and plays it.
// Clears oggBusy on every way out; gives up when the object is gone. Plays
// with the ticket of the oggLoopTag request (MusicLife).
void OggLoopTagWorker(RunState& state, const HostSnapshot& host, SampleHandle source,
                      int32_t channel, int32_t loops, uint32_t ticket);

}  // namespace tornello
