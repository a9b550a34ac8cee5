/*
 * Keeps run states of global objects between frames in first-in, first-out queues, one per 16-bit
 * key derived from the object's name. StoreState appends a state and TakeStoredState hands back
 * the oldest one for that key, so objects sharing a key take states in the order they were stored.
 * PurgeStore ends every state left and stops its playback. DiscardStore also removes each
 * playback's merged sample. Both leave the map empty.
 */
#include "extension/GlobalStateStore.h"

#include "playback/RunState.h"

namespace tornello {

// Mixes each UTF-16 unit low byte first, then high byte, and keeps only the low 16 bits, so
// different names can share a key.
uint16_t ObjectNameKey(std::u16string_view name) {
    uint32_t hash = 0x811C9DC5u;
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x01000193u;
    };
    for (char16_t unit : name) {
        mix(static_cast<uint8_t>(unit & 0xFF));
        mix(static_cast<uint8_t>(unit >> 8));
    }
    return static_cast<uint16_t>(hash & 0xFFFF);
}

RunStateRef TakeStoredState(GlobalStateStore& store, uint16_t key) {
    auto found = store.queues.find(key);
    // A missing key and an emptied queue both yield an empty reference; emptied queues stay in the
    // map until a purge or discard.
    if (found == store.queues.end() || found->second.empty()) return {};
    RunStateRef state = std::move(found->second.front());
    found->second.pop_front();
    return state;
}

void StoreState(GlobalStateStore& store, uint16_t key, RunStateRef state) {
    store.queues[key].push_back(std::move(state));
}

void PurgeStore(GlobalStateStore& store) {
    for (auto& [key, queue] : store.queues) {
        while (!queue.empty()) {
            // Nobody took it: its music is let go, and its fill ends.
            queue.front()->End();
            if (const auto playback = queue.front()->CurrentPlayback()) playback->RequestStop();
            queue.pop_front();
        }
    }
    store.queues.clear();
}

void DiscardStore(GlobalStateStore& store, SampleContext) {
    for (auto& [key, queue] : store.queues) {
        while (!queue.empty()) {
            // The state is moved out before popping so it stays alive through the stop, removal
            // and End below.
            RunStateRef state = std::move(queue.front());
            queue.pop_front();
            // Its fill is stopped and its merged sample deleted, then it
            // ends (no worker runs between two application runs).
            if (const auto playback = state->CurrentPlayback()) {
                playback->RequestStop();
                playback->RemoveMerged();
            }
            state->End();
        }
    }
    store.queues.clear();
}

}  // namespace tornello
