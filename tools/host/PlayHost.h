// Where tornello-play runs the module: the simulated host with its standard
// decoders, the host's records as the build lays them out, and a session
// over the module's entry points. On Linux the module is linked in
// (PlayHostNative.cpp); on Windows it is the real Tornello.mfx, loaded from
// the tool's folder beside the stand-in host runtime (PlayHostWin32.cpp).
#pragma once

#include <memory>

#include "simhost/HostRecords.h"
#include "simhost/Session.h"
#include "simhost/SimHost.h"
#include "simhost/SoundFormatRegistry.h"

namespace play {

struct PlayHost {
    simhost::SimHost host;
    std::unique_ptr<simhost::SoundFormatRegistry> registry = simhost::SoundFormatRegistry::Standard();
    std::unique_ptr<simhost::HostRecords> records;
    std::unique_ptr<simhost::Session> session;

    PlayHost() { host.registry = registry.get(); }
    PlayHost(const PlayHost&) = delete;
    PlayHost& operator=(const PlayHost&) = delete;
};

// Throws Failure when the module cannot be had.
std::unique_ptr<PlayHost> MakePlayHost();

}  // namespace play
