/*
 * Checks the action, expression and condition info tables. FindInfoRecord steps through a table's
 * variable-sized records to the one with a given code. The Info* readers then pull the menu id,
 * display string id, code, parameter count, parameter title ids and size out of that record's
 * bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "extension/InfoRecords.h"

namespace tornello {
namespace {

// The fields from the code on are checked as the host reads them, through
// the exports; here, the ids in front of them that only the module reads.
TEST(InfoRecords, MenuAndDisplayStringIdsOfEachRecord) {
    const struct {
        const InfoTable& table;
        int code;
        int menuId, displayStringId;
    } cases[] = {
        {ActionInfoTable, 0, 25000, 5000},     {ActionInfoTable, 1, 25001, 5001},
        {ActionInfoTable, 2, 25002, 5002},     {ActionInfoTable, 3, 25003, 5003},
        {ExpressionInfoTable, 0, 27000, 7000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuId);
        const uint8_t* record = FindInfoRecord(c.table, c.code);
        ASSERT_NE(record, nullptr);
        // In these tables the ids follow the code: an action's menu id is 25000 plus its code and
        // its display string id is 5000 plus its code.
        EXPECT_EQ(InfoMenuId(record), c.menuId);
        EXPECT_EQ(InfoDisplayStringId(record), c.displayStringId);
    }
    EXPECT_EQ(ActionInfoTable.count, 4);
    EXPECT_EQ(ExpressionInfoTable.count, 1);
    EXPECT_EQ(ConditionInfoTable.count, 0);
    EXPECT_EQ(FindInfoRecord(ConditionInfoTable, 0), nullptr);
    // An empty table finds no code for any menu id and answers -1.
    EXPECT_EQ(FindCodeFromMenu(ConditionInfoTable, 25000), -1);
}

// Records differ in size, so their offsets (0, 26, 48, 62) are not multiples of one record size.
TEST(InfoRecords, FindInfoRecordStepsOverEachRecordBySize) {
    const struct {
        int code;
        int offset;  // -1: no record
    } cases[] = {{0, 0}, {1, 26}, {2, 48}, {3, 62}, {4, -1}, {-1, -1}, {25000, -1}};
    for (const auto& c : cases) {
        const uint8_t* record = FindInfoRecord(ActionInfoTable, c.code);
        // A code past the count, a negative code, or a menu id passed as a code all find no
        // record.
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
    // 22 is the step from this record at offset 26 to the next at 48.
    EXPECT_EQ(InfoRecordSize(record), 22u);
}

}  // namespace
}  // namespace tornello
