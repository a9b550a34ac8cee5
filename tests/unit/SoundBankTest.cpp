// The simulated sound bank's handles: the lowest free handle is handed out
// again, as a real bank's free list does, unless reuse is switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simhost/SoundBank.h"

namespace simhost {
namespace {

struct HandleCase {
    const char* name;
    bool reuse;
    std::vector<int32_t> steps;  // 0 adds a sample; h > 0 deletes handle h
    std::vector<int32_t> added;  // what the adds answer, in order
};

class SoundBankHandles : public ::testing::TestWithParam<HandleCase> {};

TEST_P(SoundBankHandles, AddsAnswerTheExpectedHandlesAndHoldTheNewSample) {
    const HandleCase& c = GetParam();
    SoundBank bank;
    bank.SetHandleReuse(c.reuse);
    std::vector<int32_t> added;
    for (int32_t step : c.steps) {
        if (step > 0) {
            ASSERT_TRUE(bank.Delete(step)) << "handle " << step;
            continue;
        }
        // Each sample is named and filled after its add, so that a reused
        // handle that still held the old sample shows.
        const auto index = static_cast<uint8_t>(added.size());
        const std::u16string name = u"s" + std::u16string(1, static_cast<char16_t>(u'a' + index));
        const int32_t handle = bank.Add(name, &index, 1);
        added.push_back(handle);
        EXPECT_EQ(bank.Name(handle), name);
        ASSERT_EQ(bank.Image(handle), std::vector<uint8_t>{index});
    }
    EXPECT_EQ(added, c.added);
}

INSTANTIATE_TEST_SUITE_P(
    Reuse, SoundBankHandles,
    ::testing::Values(
        HandleCase{"NewBankCountsFromOne", true, {0, 0, 0}, {1, 2, 3}},
        HandleCase{"FreedHandleIsReused", true, {0, 0, 0, 2, 0, 0}, {1, 2, 3, 2, 4}},
        HandleCase{"LowestFreeFirst", true, {0, 0, 0, 3, 1, 0, 0, 0}, {1, 2, 3, 1, 3, 4}},
        HandleCase{"EmptiedBankStartsAgain", true, {0, 0, 1, 2, 0}, {1, 2, 1}},
        HandleCase{"OffAlwaysNew", false, {0, 0, 0, 2, 0}, {1, 2, 3, 4}},
        HandleCase{"OffEmptiedBankGoesOn", false, {0, 1, 0}, {1, 2}}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return std::string(info.param.name); });

// Switched off after handles were reused, the bank still never answers a
// handle that it has handed out before, including the highest one freed.
TEST(SoundBankHandleSwitch, OffAfterReuseGivesNoHandleUsedBefore) {
    SoundBank bank;
    const uint8_t byte = 0;
    for (int i = 0; i < 3; ++i) bank.Add(u"s", &byte, 1);
    bank.Delete(3);
    EXPECT_EQ(bank.Add(u"s", &byte, 1), 3);
    bank.Delete(3);
    bank.Delete(1);
    bank.SetHandleReuse(false);
    EXPECT_EQ(bank.Add(u"s", &byte, 1), 4);
    bank.SetHandleReuse(true);
    EXPECT_EQ(bank.Add(u"s", &byte, 1), 1);
}

}  // namespace
}  // namespace simhost
