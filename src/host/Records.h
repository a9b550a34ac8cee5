// Records exchanged with the host: the edit data that the host stores with
// the application, the run data it allocates per run object, the
// run-information record it asks us to fill, and the editor rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/CallingConventions.h"

namespace tornello {

struct RunState;
struct HostObjectHeader;

// 24 bytes, stored with the application.
struct EditData {
    uint8_t hostHeader[20];  // the host's; never read or written here
    int32_t isGlobal;        // property "Global (Frame)"
};
static_assert(sizeof(EditData) == 24);
static_assert(offsetof(EditData, isGlobal) == 20);

inline constexpr size_t kHostObjectHeaderSize = 360;

// Run data of one run object, allocated by the host at the size that
// GetRunObjectDataSize reports.
struct RunData {
    uint8_t hostHeader[kHostObjectHeaderSize];
    int32_t isGlobal;     // copied from EditData in CreateRunObject
    int32_t reserved[2];  // zeroed in CreateRunObject, otherwise untouched
    RunState* state;      // owned until DestroyRunObject frees or stores it

    HostObjectHeader* Host() { return reinterpret_cast<HostObjectHeader*>(hostHeader); }
};
static_assert(offsetof(RunData, isGlobal) == 360);
static_assert(sizeof(void*) != 4 || sizeof(RunData) == 376);

using ActionHandler = int32_t(TORNELLO_EXPORT_CC*)(RunData* runData, intptr_t, intptr_t);
using ExpressionHandler = int32_t(TORNELLO_EXPORT_CC*)(RunData* runData, intptr_t);
using ConditionHandler = int32_t(TORNELLO_EXPORT_CC*)(RunData* runData, intptr_t, intptr_t);

// Filled by GetRunObjectInfos. Natural alignment gives the host's byte
// offsets in the 32-bit build (checked below).
struct RunInfo {
    const ConditionHandler* conditions;
    const ActionHandler* actions;
    const ExpressionHandler* expressions;
    uint16_t conditionCount;
    uint16_t actionCount;
    uint16_t expressionCount;
    uint16_t editDataSize;
    uint32_t hostWord20;
    uint8_t hostByte24;
    uint8_t unused25;
    uint16_t hostWord26;
    char identifier[4];
    uint16_t hostWord32;
};
#if defined(__i386__)
static_assert(offsetof(RunInfo, actions) == 4 && offsetof(RunInfo, expressions) == 8);
static_assert(offsetof(RunInfo, conditionCount) == 12 && offsetof(RunInfo, editDataSize) == 18);
static_assert(offsetof(RunInfo, hostWord20) == 20 && offsetof(RunInfo, hostByte24) == 24);
static_assert(offsetof(RunInfo, hostWord26) == 26 && offsetof(RunInfo, identifier) == 28);
static_assert(offsetof(RunInfo, hostWord32) == 32);
#endif

// Rectangle of the object in the editor.
struct EditRect {
    int32_t left, top, right, bottom;
};

// One entry of the property table: six 32-bit fields.
struct PropertyEntry {
    uint32_t id;
    uint32_t captionStringId;
    uint32_t infoStringId;
    uint32_t type;
    uint32_t options;
    uint32_t parameter;
};
static_assert(sizeof(PropertyEntry) == 24);

inline constexpr uint32_t kPropertyGlobalFrame = 0x80001;

}  // namespace tornello
