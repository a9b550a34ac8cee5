/*
 * Turns the 16-bit field lists into little-endian byte records at compile time and exposes them as
 * InfoTables. Fields are read back byte by byte. Because a record's size depends on its parameter
 * count, a lookup by code or by menu id has to walk the records one after another from the first,
 * and each step relies on the previous record's count being correct.
 */
#include "extension/InfoRecords.h"

#include <array>

#include "extension/HandlerTables.h"
#include "resources/ResourceText.h"

namespace tornello {
namespace {

// Lays 16-bit fields out as little-endian bytes, whatever the machine.
template <size_t N>
constexpr std::array<uint8_t, 2 * N> LittleEndianBytes(const uint16_t (&fields)[N]) {
    // For example, the field 0x0116 becomes the bytes 0x16 then 0x01.
    std::array<uint8_t, 2 * N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(fields[i] & 0xFFu);
        bytes[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
    }
    return bytes;
}

// Menu id, display string id, code, flags, parameter count, the types, then
// the title ids. Codes index the handler tables; each action has title ids
// of its own even where the texts repeat.
constexpr uint16_t kActionFields[] = {
    // PlayTornello (intro, loop, channel number, loop count)
    IDMN_ACT_PLAY, IDS_ACT_PLAY, kPlayTornello, 0, 4,
    kParameterSample, kParameterSample, kParameterNumber, kParameterNumber,
    IDS_PARAM_PLAY_INTRO, IDS_PARAM_PLAY_LOOP, IDS_PARAM_PLAY_CHANNEL, IDS_PARAM_PLAY_LOOPS,
    // oggLoopTag (ogg resource, channel number, loop count)
    IDMN_ACT_OGG_LOOP_TAG, IDS_ACT_OGG_LOOP_TAG, kOggLoopTag, 0, 3,
    kParameterSample, kParameterNumber, kParameterNumber,
    IDS_PARAM_OGG_LOOP_TAG_SOURCE, IDS_PARAM_OGG_LOOP_TAG_CHANNEL, IDS_PARAM_OGG_LOOP_TAG_LOOPS,
    // oggPreLoad (ogg resource)
    IDMN_ACT_OGG_PRELOAD, IDS_ACT_OGG_PRELOAD, kOggPreLoad, 0, 1,
    kParameterSample,
    IDS_PARAM_OGG_PRELOAD_SOURCE,
    // TornelloPreLoad (intro, loop)
    IDMN_ACT_PRELOAD, IDS_ACT_PRELOAD, kTornelloPreLoad, 0, 2,
    kParameterSample, kParameterSample,
    IDS_PARAM_PRELOAD_INTRO, IDS_PARAM_PRELOAD_LOOP,
};

// A record with no parameters is just the five fixed fields, 10 bytes.
constexpr uint16_t kExpressionFields[] = {
    // getGeneratingStatus(), no parameters
    IDMN_EXP_GENERATING_STATUS, IDS_EXP_GENERATING_STATUS, kGetGeneratingStatus, 0, 0,
};

// The 4-byte alignment applies to the start of the table only; records inside it can begin at any
// even offset.
alignas(4) constexpr auto kActionRecords = LittleEndianBytes(kActionFields);
alignas(4) constexpr auto kExpressionRecords = LittleEndianBytes(kExpressionFields);
// Four records of 10 fixed bytes each, plus 4 bytes for each of the 10 parameters, gives 80 bytes;
// a dropped or extra field fails the build here.
static_assert(kActionRecords.size() == 4 * 10 + 4 * (4 + 3 + 1 + 2));
static_assert(kExpressionRecords.size() == 10);

// The bytes are assembled one at a time, so the read makes no unaligned 16-bit load and gives the
// same result on any byte order.
uint16_t ReadField(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

// The record count comes from the handler count, and the walks trust it; adding an action
// therefore needs both a code and a record, or the walk runs past the end.
constinit const InfoTable ActionInfoTable{kActionRecords.data(), kActionCount};
constinit const InfoTable ExpressionInfoTable{kExpressionRecords.data(), kExpressionCount};
// A count of 0 keeps every walk from dereferencing the null records pointer.
constinit const InfoTable ConditionInfoTable{nullptr, 0};

uint16_t InfoMenuId(const uint8_t* record) { return ReadField(record + kInfoMenuIdOffset); }

uint16_t InfoDisplayStringId(const uint8_t* record) {
    return ReadField(record + kInfoDisplayStringOffset);
}

uint16_t InfoCode(const uint8_t* record) { return ReadField(record + kInfoCodeOffset); }

uint16_t InfoParameterCount(const uint8_t* record) {
    return ReadField(record + kInfoParameterCountOffset);
}

uint16_t InfoParameterTitleId(const uint8_t* record, int index) {
    // The titles follow the n types. For PlayTornello (n = 4) the titles start at byte 18, so
    // index 2 reads bytes 22 and 23, giving IDS_PARAM_PLAY_CHANNEL.
    const size_t titles = kInfoParametersOffset + 2u * InfoParameterCount(record);
    return ReadField(record + titles + 2u * static_cast<size_t>(index));
}

size_t InfoRecordSize(const uint8_t* record) {
    // For example, oggLoopTag with 3 parameters takes 10 + 12 = 22 bytes.
    return kInfoParametersOffset + 4u * InfoParameterCount(record);
}

const uint8_t* FindInfoRecord(const InfoTable& table, int code) {
    const uint8_t* record = table.records;
    for (int i = 0; i < table.count; ++i) {
        if (InfoCode(record) == code) return record;
        // The step uses the current record's size: PlayTornello takes 26 bytes and oggLoopTag 22,
        // so oggPreLoad begins at byte 48.
        record += InfoRecordSize(record);
    }
    return nullptr;
}

int16_t FindCodeFromMenu(const InfoTable& table, int menuId) {
    const uint8_t* record = table.records;
    for (int i = 0; i < table.count; ++i) {
        // The 16-bit cast lets a menu id that reached the host as a negative int16 still match;
        // for example, -25535 compares as 40001.
        if (InfoMenuId(record) == static_cast<uint16_t>(menuId)) {
            return static_cast<int16_t>(InfoCode(record));
        }
        record += InfoRecordSize(record);
    }
    return -1;
}

}  // namespace tornello
