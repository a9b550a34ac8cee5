// The Ogg loop-tag import: a tagged Ogg Vorbis sample of the bank becomes
// two generated samples, "gen_intro_<h>" and "gen_loop_<h>", cached in the
// RunState under the source's handle, and (for oggLoopTag) is then played
// as intro once, loop repeated.
#pragma once

#include <cstdint>

#include "extension/Records.h"
#include "host/HostRuntime.h"
#include "playback/MergedSample.h"

namespace tornello {

// Deletes the cached pair from the bank and empties the cache; nothing
// happens when the cache is empty. The fill thread may be copying from
// those very samples, so a running one is ended first (joined on the host's
// thread, waited for on a worker); it resumes on the next tick and then
// finds its sources gone. The caller holds mergeBusy, which keeps merges
// (that convert the cached samples in place) and new fill threads out.
void DropOggCache(RunData* runData, MergeThread thread);

// Splits the Ogg sample `source` by its loop tags and adds the two images to
// the bank as the new cached pair. False, with the cache untouched, when the
// sample cannot be read or is not an Ogg image.
bool GenerateOggPair(RunData* runData, SampleHandle source);

// Body of the oggLoopTag worker: reuses the cached pair of `source` or
// builds it anew, and plays it through PlayWorker. Clears oggBusy on every
// way out.
void OggLoopTagWorker(RunData* runData, SampleHandle source, int32_t channel, int32_t loops);

}  // namespace tornello
