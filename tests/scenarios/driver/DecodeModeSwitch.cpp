#include <cstdio>
#include <cstdlib>

#include "tests/scenarios/driver/World.h"

namespace scenarios {

simhost::DecodeMode ScenarioDecodeMode() {
    const char* name = std::getenv("TORNELLO_DECODE_MODE");
    if (name == nullptr || *name == '\0') return simhost::kDefaultDecodeMode;
    const auto mode = simhost::DecodeModeNamed(name);
    if (!mode) {
        // A misspelt mode must not run the suite in the default one unseen.
        std::fprintf(stderr, "TORNELLO_DECODE_MODE=%s names no decode mode (at-open, streaming)\n",
                     name);
        std::exit(2);
    }
    return *mode;
}

}  // namespace scenarios
