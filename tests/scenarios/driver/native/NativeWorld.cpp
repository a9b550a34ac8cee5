// The native driver: the module is linked in and reads the plain-struct
// records of the simulated host.
#include "simhost/native/NativeRecords.h"
#include "simhost/native/linked/LinkedExports.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {

std::unique_ptr<World> MakeWorld() {
    auto world = std::make_unique<World>();
    world->records = std::make_unique<simhost::native::NativeRecords>();
    world->session = std::make_unique<simhost::Session>(world->host, *world->records,
                                                        simhost::native::LinkedExports());
    return world;
}

const char* DriverName() { return "native"; }

}  // namespace scenarios
