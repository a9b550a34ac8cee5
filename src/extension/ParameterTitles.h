// Titles of action and expression parameters, as the editor shows them.
#pragma once

#include <cstdint>

#include "extension/InfoRecords.h"

namespace tornello {

// Loads into `buffer` (room for `length` units) the title of parameter
// `parameterIndex` of the record with `code`: its title string, or, when
// the record has no such parameter or its title id is 0, the text of the
// record's item in menu resource `menuResourceId`. Writes nothing when no
// record has that code.
void LoadParameterTitle(const InfoTable& table, int code, int parameterIndex,
                        uint32_t menuResourceId, char16_t* buffer, uint16_t length);

}  // namespace tornello
