// The switches of the simulated host's decoders that ctest sets for a run
// of the scenarios, read from the environment.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

// The setting that `variable` names through `named`, or `fallback` when it
// is unset or empty. A misspelt value must not run the suite in the
// default setting unseen: it ends the program, listing `choices`.
template <typename Setting>
Setting FromEnvironment(const char* variable, Setting fallback,
                        std::optional<Setting> (*named)(std::string_view), const char* choices) {
    const char* name = std::getenv(variable);
    if (name == nullptr || *name == '\0') return fallback;
    const std::optional<Setting> setting = named(name);
    if (!setting) {
        std::fprintf(stderr, "%s=%s names none of %s\n", variable, name, choices);
        std::exit(2);
    }
    return *setting;
}

}  // namespace

simhost::DecodeMode ScenarioDecodeMode() {
    return FromEnvironment("TORNELLO_DECODE_MODE", simhost::kDefaultDecodeMode,
                           simhost::DecodeModeNamed, "at-open, streaming");
}

simhost::DecodeReads ScenarioDecodeReads() {
    return FromEnvironment("TORNELLO_DECODE_READS", simhost::kDefaultDecodeReads,
                           simhost::DecodeReadsNamed, "whole, short");
}

simhost::DecodeConverter ScenarioDecodeConverter() {
    return FromEnvironment("TORNELLO_DECODE_CONVERTER", simhost::DecodeConverter::kCarried,
                           simhost::DecodeConverterNamed, "carried, fresh");
}

namespace {
// Every decoder the scenarios make, in any registry, takes the setting.
[[maybe_unused]] const bool converterSet = [] {
    simhost::SetDecodeConverter(ScenarioDecodeConverter());
    return true;
}();
}  // namespace

}  // namespace scenarios
