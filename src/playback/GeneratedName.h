// Names of the samples that the module adds to the sound bank, made from
// sample handles ("gen_%d_%d" for a merged sample).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "host/HostRuntime.h"

namespace tornello {

// [any] Writes `pattern` into a name buffer, each "%d" replaced by the next of
// `values` in signed decimal; any other character is copied as it stands.
// The name is cut to kSampleNameCapacity - 1 units and always
// zero-terminated.
void FormatGeneratedName(char16_t (&buffer)[kSampleNameCapacity], std::string_view pattern,
                         std::initializer_list<int32_t> values);

// [any] Copies a zero-terminated `name` (null for none) into a name buffer
// that holds zeros, cut to kSampleNameCapacity - 1 units.
void CopySampleName(char16_t (&into)[kSampleNameCapacity], const char16_t* name);

}  // namespace tornello
