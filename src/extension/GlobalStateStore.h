// The application-wide store that carries the RunState of global objects
// across a frame change: a table from a 16-bit name key to a first-in,
// first-out queue of states. Only entry points touch it, on the host's
// thread, so it has no lock.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "host/HostRuntime.h"
#include "playback/RunState.h"

namespace tornello {

// Low 16 bits of the 32-bit FNV-1a hash of the name's UTF-16LE bytes.
uint16_t ObjectNameKey(std::u16string_view name);

struct GlobalStateStore {
    // A key, once entered, keeps its (possibly empty) queue until the store
    // is purged or discarded.
    std::unordered_map<uint16_t, std::deque<RunStateRef>> queues;
};

// The oldest state stored under `key`, or null.
RunStateRef TakeStoredState(GlobalStateStore& store, uint16_t key);
void StoreState(GlobalStateStore& store, uint16_t key, RunStateRef state);
// Lets go of every stored state; their samples are neither stopped nor
// deleted. Each state is ended (MusicLife): a worker still running for one
// of them never plays what it makes.
void PurgeStore(GlobalStateStore& store);
// Ends every stored state, so that no worker of one plays, stops and
// deletes the merged sample of each that has one, then frees the state.
void DiscardStore(GlobalStateStore& store, SampleContext context);

}  // namespace tornello
