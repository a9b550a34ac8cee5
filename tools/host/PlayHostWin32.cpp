#include <float.h>

#include <stdexcept>

#include "simhost/SimServices.h"
#include "simhost/win32/LoadedModule.h"
#include "simhost/win32/Win32Records.h"
#include "tools/host/PlayHost.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

// Loaded once per process: the module stays loaded until the tool exits.
const simhost::ModuleExports& LoadedExports() {
    static const simhost::ModuleExports exports = [] {
        try {
            return simhost::win32::LoadModuleBeside(simhost::win32::ProgramFolder(),
                                                    simhost::kServices);
        } catch (const std::runtime_error& error) {
            throw Failure(error.what());
        }
    }();
    return exports;
}

}  // namespace

std::unique_ptr<PlayHost> MakePlayHost() {
    // The host's thread computes with the x87 precision that the host's own
    // runtime sets up: 53-bit mantissas, as in the win32 test host, so that
    // a decoder rounds alike on this thread and on the module's threads.
    _controlfp(_PC_53, _MCW_PC);
    const simhost::ModuleExports& exports = LoadedExports();
    auto play = std::make_unique<PlayHost>();
    play->records = std::make_unique<simhost::win32::Win32Records>();
    play->session = std::make_unique<simhost::Session>(play->host, *play->records, exports);
    return play;
}

}  // namespace play
