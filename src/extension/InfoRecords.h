// The static descriptions of the actions and the expression that the host
// reads: each record is a packed run of 16-bit little-endian fields,
//
//   menu id, display string id, code, flags, parameter count n,
//   n parameter types, n parameter title ids
//
// 10 + 4n bytes, records back to back. The host sees a record from its
// code field on; the menu id and the display string id serve our own
// lookups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tornello {

// Host parameter types.
inline constexpr uint16_t kParameterSample = 6;   // a sample of the sound bank
inline constexpr uint16_t kParameterNumber = 22;  // an integer expression

// Byte offsets of the fixed fields of a record.
inline constexpr size_t kInfoMenuIdOffset = 0;
inline constexpr size_t kInfoDisplayStringOffset = 2;
inline constexpr size_t kInfoCodeOffset = 4;
inline constexpr size_t kInfoFlagsOffset = 6;
inline constexpr size_t kInfoParameterCountOffset = 8;
inline constexpr size_t kInfoParametersOffset = 10;

// Records of one table, and how many there are.
struct InfoTable {
    const uint8_t* records;
    int count;
};

extern const InfoTable ActionInfoTable;      // four records, in code order
extern const InfoTable ExpressionInfoTable;  // one record
extern const InfoTable ConditionInfoTable;   // none

// Fields of a record.
uint16_t InfoMenuId(const uint8_t* record);
uint16_t InfoDisplayStringId(const uint8_t* record);
uint16_t InfoCode(const uint8_t* record);
uint16_t InfoParameterCount(const uint8_t* record);
// The title string id of parameter `index`, which must be below the count.
uint16_t InfoParameterTitleId(const uint8_t* record, int index);
// Bytes taken by the record: 10 + 4 x parameter count.
size_t InfoRecordSize(const uint8_t* record);

// The first record whose code is `code`, or null after `table.count`
// records without a match.
const uint8_t* FindInfoRecord(const InfoTable& table, int code);

// The code of the first record whose menu id is `menuId` (compared as a
// 16-bit value), or -1.
int16_t FindCodeFromMenu(const InfoTable& table, int menuId);

}  // namespace tornello
