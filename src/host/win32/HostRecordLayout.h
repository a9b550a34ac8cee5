// Byte offsets of the real host's records and the types of its callbacks,
// shared by the module's win32 binding and the test host that lays the
// records out. All pointers are 32-bit here: this header is for the i686
// build only.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/CallingConventions.h"

namespace tornello::win32 {

// Host object header: the first 360 bytes of an object's RunData.
inline constexpr uint32_t kObjectRunHeader = 8;     // pointer: run header
inline constexpr uint32_t kObjectInfoRecord = 28;   // pointer: object information record
inline constexpr uint32_t kObjectHeaderSize = 360;

// Object information record.
inline constexpr uint32_t kInfoObjectName = 90;     // zero-terminated UTF-16 name

// Run header.
inline constexpr uint32_t kRunSampleContext = 8;    // 32-bit sample-bank context
inline constexpr uint32_t kRunApplication = 24;     // pointer: application record
inline constexpr uint32_t kRunGetActionParameter = 928;  // callback
// Our choice: the run header has no named slot for the play value, so it
// sits in the word after the parameter callback.
inline constexpr uint32_t kRunPlayValue = 932;
inline constexpr uint32_t kRunFunctionTable = 1268;  // pointer: host function table
inline constexpr uint32_t kRunHeaderSize = 1272;

// Application record.
inline constexpr uint32_t kAppOptionFlags = 22;     // 16-bit option flags
inline constexpr uint32_t kApplicationSize = 24;

// Host function table.
inline constexpr uint32_t kTableSampleContext = 4;  // 32-bit sample-bank context
inline constexpr uint32_t kTableGetExtUserData = 292;
inline constexpr uint32_t kTableSetExtUserData = 296;
inline constexpr uint32_t kTableGetVersion = 336;
inline constexpr uint32_t kTableEditFunction = 340;
// Our choice: the sound player and the sound-format registry follow the
// last callback that the module reads.
inline constexpr uint32_t kTableSoundPlayer = 344;
inline constexpr uint32_t kTableSoundRegistry = 348;
inline constexpr uint32_t kFunctionTableSize = 352;

// Callbacks, all stdcall like the exports.
using GetActionParameterFn = int32_t(TORNELLO_CALLBACK_CC*)(void* runData, int32_t index,
                                                            int32_t zero);
using GetExtUserDataFn = void*(TORNELLO_CALLBACK_CC*)(void* application, void* module);
using SetExtUserDataFn = void(TORNELLO_CALLBACK_CC*)(void* application, void* module,
                                                     void* data);
using GetVersionFn = uint32_t(TORNELLO_CALLBACK_CC*)();
using EditFunctionFn = int32_t(TORNELLO_CALLBACK_CC*)(void* editData, int32_t code, int32_t a,
                                                      int32_t b, int32_t c);

// Little-endian field access at a byte offset, without struct casts.
template <typename T>
T ReadField(const void* record, uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(T));
    return value;
}

template <typename T>
void WriteField(void* record, uint32_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof(T));
}

}  // namespace tornello::win32
