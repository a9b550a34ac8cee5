// The samples that the module generates (merged samples, Ogg intro and loop
// pairs) and which live run state owns each. A generated sample that no
// live state owns any more (its object was destroyed, its stored state
// purged, its merge failed) would otherwise stay in the bank for good, and
// a game that revisits a frame would add a whole loop's copy at every
// visit. Instead, the next merge or import that wants a sample of that
// name takes the orphan over and replaces its image, under the same handle.
//
// Ownership is read from the live states themselves (their mergedSample,
// oggIntroSample and oggLoopSample), so it never falls out of step with
// them. Any thread; one module-wide lock.
#pragma once

#include "host/HostRuntime.h"
#include "playback/SharedField.h"

namespace tornello {

struct RunState;

// A state comes to life or goes away (RunState's constructor, destructor).
void NoteLiveState(const RunState* state);
void NoteStateGone(const RunState* state);

// The module added this sample, under this name, to the bank / deleted it
// from the bank.
void NoteGenerated(SampleHandle handle, const char16_t* name);
void NoteDeleted(SampleHandle handle);

// Finds a sample of this name that the module generated, that no live
// state owns and that no longer plays (music left playing through a frame
// change is not cut off), and makes it the one that `owned` (a field of
// `owner`, such as its mergedSample) names. Its handle, or 0 when there is
// none. Looked at and done under the module-wide lock, so that of two
// merges only one takes an orphan over.
SampleHandle TakeOverOrphan(SampleContext context, const char16_t* name, RunState& owner,
                            SharedField<int32_t> RunState::*owned);

// A new application run: what was generated before is not taken over.
void ForgetGenerated();

}  // namespace tornello
