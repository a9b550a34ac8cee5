// The win32 driver: the real Tornello.mfx, loaded beside the stand-in
// MMFS2.dll (simhost/win32/LoadedModule.h), called through the exports it
// names, reading the host's records at their byte offsets.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "simhost/SimServices.h"
#include "simhost/win32/LoadedModule.h"
#include "simhost/win32/Win32Records.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

// The test host runs in the build folder, which holds the module and the
// stand-in.
const simhost::ModuleExports& LoadedExports() {
    static const simhost::ModuleExports exports = [] {
        try {
            return simhost::win32::LoadModuleBeside(simhost::win32::ProgramFolder(),
                                                    simhost::kServices);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "win32 driver: %s\n", error.what());
            std::exit(2);
        }
    }();
    return exports;
}

}  // namespace

std::unique_ptr<World> MakeWorld() {
    auto world = std::make_unique<World>();
    world->records = std::make_unique<simhost::win32::Win32Records>();
    world->session =
        std::make_unique<simhost::Session>(world->host, *world->records, LoadedExports());
    return world;
}

const char* DriverName() { return "win32"; }

}  // namespace scenarios
