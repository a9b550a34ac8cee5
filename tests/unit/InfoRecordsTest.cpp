#include <gtest/gtest.h>

#include <vector>

#include "extension/InfoRecords.h"

namespace tornello {
namespace {

std::vector<uint8_t> Bytes(const uint8_t* from, size_t count) {
    return std::vector<uint8_t>(from, from + count);
}

TEST(InfoRecords, ActionTableIsPackedLittleEndian) {
    const std::vector<uint8_t> expected = {
        // PlayTornello: 25000, 5000, code 0, flags 0, 4 parameters
        0xA8, 0x61, 0x88, 0x13, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
        0x06, 0x00, 0x06, 0x00, 0x16, 0x00, 0x16, 0x00,  // sample, sample, number, number
        0x7D, 0x15, 0x7E, 0x15, 0x7F, 0x15, 0x80, 0x15,  // 5501 to 5504
        // oggLoopTag: 25001, 5001, code 1, flags 0, 3 parameters
        0xA9, 0x61, 0x89, 0x13, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00,
        0x06, 0x00, 0x16, 0x00, 0x16, 0x00,
        0x81, 0x15, 0x82, 0x15, 0x83, 0x15,  // 5505 to 5507
        // oggPreLoad: 25002, 5002, code 2, flags 0, 1 parameter
        0xAA, 0x61, 0x8A, 0x13, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x06, 0x00,
        0x84, 0x15,  // 5508
        // TornelloPreLoad: 25003, 5003, code 3, flags 0, 2 parameters
        0xAB, 0x61, 0x8B, 0x13, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x06, 0x00, 0x06, 0x00,
        0x85, 0x15, 0x86, 0x15,  // 5509, 5510
    };
    EXPECT_EQ(ActionInfoTable.count, 4);
    EXPECT_EQ(Bytes(ActionInfoTable.records, expected.size()), expected);
}

TEST(InfoRecords, ExpressionTableHasOneRecordAndConditionTableNone) {
    // getGeneratingStatus: 27000, 7000, code 0, flags 0, no parameters
    const std::vector<uint8_t> expected = {0x78, 0x69, 0x58, 0x1B, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ExpressionInfoTable.count, 1);
    EXPECT_EQ(Bytes(ExpressionInfoTable.records, expected.size()), expected);
    EXPECT_EQ(ConditionInfoTable.count, 0);
    EXPECT_EQ(FindInfoRecord(ConditionInfoTable, 0), nullptr);
    EXPECT_EQ(FindCodeFromMenu(ConditionInfoTable, 25000), -1);
}

TEST(InfoRecords, FindInfoRecordStepsOverEachRecordBySize) {
    const struct {
        int code;
        int offset;  // -1: no record
    } cases[] = {{0, 0}, {1, 26}, {2, 48}, {3, 62}, {4, -1}, {-1, -1}, {25000, -1}};
    for (const auto& c : cases) {
        const uint8_t* record = FindInfoRecord(ActionInfoTable, c.code);
        if (c.offset < 0) {
            EXPECT_EQ(record, nullptr) << c.code;
        } else {
            EXPECT_EQ(record, ActionInfoTable.records + c.offset) << c.code;
        }
    }
    EXPECT_EQ(FindInfoRecord(ExpressionInfoTable, 0), ExpressionInfoTable.records);
    EXPECT_EQ(FindInfoRecord(ExpressionInfoTable, 1), nullptr);
}

TEST(InfoRecords, FieldsOfARecord) {
    const uint8_t* record = FindInfoRecord(ActionInfoTable, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(InfoMenuId(record), 25001);
    EXPECT_EQ(InfoDisplayStringId(record), 5001);
    EXPECT_EQ(InfoCode(record), 1);
    EXPECT_EQ(InfoParameterCount(record), 3);
    EXPECT_EQ(InfoParameterTitleId(record, 0), 5505);
    EXPECT_EQ(InfoParameterTitleId(record, 2), 5507);
    EXPECT_EQ(InfoRecordSize(record), 22u);
}

}  // namespace
}  // namespace tornello
