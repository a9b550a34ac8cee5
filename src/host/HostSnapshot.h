// What the module's threads need of the host, read from the host's records
// on the host's thread when an action runs or a fill starts. Workers and
// the fill thread use this copy and never the records themselves, which
// the host may free (with the object's RunData) while they still run.
#pragma once

#include <cstdint>

#include "host/HostRuntime.h"

namespace tornello {

struct HostSnapshot {
    SampleContext context = 0;
    HostSoundPlayer* player = nullptr;
    int32_t playValue = 0;
    uint16_t optionFlags = 0;
    HostSoundFormatRegistry* registry = nullptr;
};

// Host's thread only: reads the snapshot from the records of one object.
inline HostSnapshot TakeHostSnapshot(const HostObjectHeader* object) {
    HostSnapshot snapshot;
    const HostRunHeader* runHeader = HostRunHeaderOf(object);
    if (runHeader == nullptr) return snapshot;
    snapshot.context = HostSampleContextOf(runHeader);
    snapshot.playValue = HostPlayValueOf(runHeader);
    if (const HostApplication* application = HostApplicationOf(runHeader)) {
        snapshot.optionFlags = HostAppOptionFlags(application);
    }
    if (const HostFunctionTable* table = HostFunctionTableOf(runHeader)) {
        snapshot.player = HostSoundPlayerOf(table);
        snapshot.registry = HostSoundRegistryOf(table);
    }
    return snapshot;
}

}  // namespace tornello
