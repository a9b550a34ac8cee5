// The win32 driver: the real Tornello.mfx, loaded with LoadLibraryW beside
// the stand-in MMFS2.dll, called through the exports it names, reading the
// host's records at their byte offsets.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "simhost/SimServices.h"
#include "simhost/win32/Win32Records.h"
#include "tests/scenarios/driver/World.h"

extern "C" __declspec(dllimport) void SimHostInstallServices(const simhost::ServiceTable* table);

namespace scenarios {
namespace {

[[noreturn]] void Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "win32 driver: %s %s (error %lu)\n", what, detail, GetLastError());
    std::exit(2);
}

const simhost::ModuleExports& LoadedExports() {
    static const simhost::ModuleExports exports = [] {
        SimHostInstallServices(&simhost::kServices);
        HMODULE module = LoadLibraryW(L"Tornello.mfx");
        if (module == nullptr) Fail("cannot load", "Tornello.mfx");
        simhost::ModuleExports table;
#define TORNELLO_FIND_EXPORT(result, name, params)                                     \
    table.name = reinterpret_cast<decltype(table.name)>(                               \
        reinterpret_cast<void*>(GetProcAddress(module, #name)));                       \
    if (table.name == nullptr) Fail("missing export", #name);
        TORNELLO_EXPORT_LIST(TORNELLO_FIND_EXPORT)
#undef TORNELLO_FIND_EXPORT
        return table;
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
