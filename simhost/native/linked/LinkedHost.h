// The simulated host with its standard decoders and a session of the module
// linked into the native build: where native-only tests, benchmarks and
// tornello-play start.
#pragma once

#include <memory>

#include "simhost/Session.h"
#include "simhost/SimHost.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/native/NativeRecords.h"
#include "simhost/native/linked/LinkedExports.h"

namespace simhost::native {

struct LinkedHost {
    SimHost host;
    std::unique_ptr<SoundFormatRegistry> registry = SoundFormatRegistry::Standard();
    NativeRecords records;
    Session session{host, records, LinkedExports()};

    LinkedHost() { host.registry = registry.get(); }
    LinkedHost(const LinkedHost&) = delete;
    LinkedHost& operator=(const LinkedHost&) = delete;
};

}  // namespace simhost::native
