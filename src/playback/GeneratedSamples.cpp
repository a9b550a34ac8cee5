/*
 * Keeps one module-wide registry of live run states and generated sample handles with their names,
 * all behind a single mutex. Ownership is never stored; TakeOverOrphan derives it on each call by
 * scanning the live states' three handle fields. A state must be erased through NoteStateGone
 * before its fields stop being readable.
 */
#include "playback/GeneratedSamples.h"

#include <mutex>
#include <map>
#include <set>
#include <string>

#include "playback/RunState.h"

namespace tornello {
namespace {

struct Registry {
    std::mutex mutex;
    std::set<const RunState*> liveStates;
    // Noting a handle again replaces its name.
    std::map<SampleHandle, std::u16string> generated;  // handle and name
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Must be called under registry.mutex, since it dereferences every live state.
bool OwnedByALiveState(const Registry& registry, SampleHandle handle) {
    for (const RunState* state : registry.liveStates) {
        if (state->mergedSample == handle || state->oggIntroSample == handle ||
            state->oggLoopSample == handle) {
            return true;
        }
    }
    return false;
}

}  // namespace

void NoteLiveState(const RunState* state) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.liveStates.insert(state);
}

void NoteStateGone(const RunState* state) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.liveStates.erase(state);
}

void NoteGenerated(SampleHandle handle, const char16_t* name) {
    // Handles of 0 or below are never recorded.
    if (handle <= 0) return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.generated[handle] = name;
}

void NoteDeleted(SampleHandle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.generated.erase(handle);
}

SampleHandle TakeOverOrphan(SampleContext context, const char16_t* name, RunState& owner,
                            SharedField<int32_t> RunState::*owned) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The map runs in ascending handle order, so the lowest matching orphan is taken.
    for (const auto& [handle, generatedName] : registry.generated) {
        if (generatedName != name || OwnedByALiveState(registry, handle) ||
            HostIsSamplePlaying(context, handle) != 0) {
            continue;
        }
        // This is written under the registry lock, so a later call sees the handle as owned once
        // owner is in liveStates.
        owner.*owned = handle;
        return handle;
    }
    return 0;
}

// Only the generated names are cleared; the live states stay recorded.
void ForgetGenerated() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.generated.clear();
}

}  // namespace tornello
