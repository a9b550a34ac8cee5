/*
 * Checks the ideal stream of a looped sample: the intro bytes once, then the loop bytes again and
 * again. IdealByte gives the ideal byte at an offset, or nothing past an intro whose loop is
 * empty. CompareWithIdeal holds heard bytes against that stream, counting the differences and
 * keeping the first. DescribeIdealByte names where an offset falls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simhost/IdealStream.h"

namespace simhost {
namespace {

const std::vector<uint8_t> kIntro = {1, 2, 3};
const std::vector<uint8_t> kLoop = {7, 8, 9, 10};

// The dereference relies on kLoop being non-empty, so that every offset has a byte.
std::vector<uint8_t> Ideal(size_t length) {
    std::vector<uint8_t> out;
    for (uint64_t t = 0; t < length; ++t) out.push_back(*IdealByte(kIntro, kLoop, t));
    return out;
}

TEST(IdealStream, IsTheIntroOnceThenTheLoopAgainAndAgain) {
    EXPECT_EQ(Ideal(14), (std::vector<uint8_t>{1, 2, 3, 7, 8, 9, 10, 7, 8, 9, 10, 7, 8, 9}));
    // With no intro, offset 5 is 5 mod 4 = 1 into the loop, which is 8.
    EXPECT_EQ(IdealByte({}, kLoop, 5), 8);
    EXPECT_EQ(IdealByte(kIntro, {}, 2), 3);
    // Offset 3 lies past the 3-byte intro, and with no loop it has no byte.
    EXPECT_FALSE(IdealByte(kIntro, {}, 3).has_value());
}

TEST(IdealStream, ReportsTheFirstDifferenceAndHowManyDiffer) {
    const struct {
        const char* name;
        std::vector<size_t> changed;  // offsets of heard bytes altered
        size_t length;
    } cases[] = {
        {"identical", {}, 14},
        {"nothing heard", {}, 0},
        {"shorter than the intro", {}, 2},
        {"in the intro", {1}, 14},
        {"at the seam", {3, 4}, 14},
        {"after a wrap of the loop", {7, 13}, 14},
        {"last byte", {13}, 14},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> heard = Ideal(c.length);
        // 0xEE is not among the intro or loop bytes, so each changed offset is counted as a
        // difference.
        for (size_t at : c.changed) heard[at] = 0xEE;
        const SeamComparison result = CompareWithIdeal(heard, kIntro, kLoop);
        EXPECT_EQ(result.compared, c.length) << c.name;
        EXPECT_EQ(result.differing, c.changed.size()) << c.name;
        EXPECT_EQ(result.Seamless(), c.changed.empty()) << c.name;
        if (!c.changed.empty()) {
            EXPECT_EQ(result.firstDifference, c.changed.front()) << c.name;
            EXPECT_EQ(result.heardByte, 0xEE) << c.name;
            EXPECT_EQ(result.idealByte, IdealByte(kIntro, kLoop, c.changed.front())) << c.name;
        }
    }
}

TEST(IdealStream, AnythingHeardAfterAnIntroWithoutLoopDiffers) {
    const std::vector<uint8_t> heard = {1, 2, 3, 0, 0};
    const SeamComparison result = CompareWithIdeal(heard, kIntro, {});
    // Offsets 3 and 4 have no ideal byte, and each counts as a difference.
    EXPECT_EQ(result.differing, 2u);
    EXPECT_EQ(result.firstDifference, 3u);
    EXPECT_FALSE(result.idealByte.has_value());
}

TEST(IdealStream, DescribesWhereAByteComesFrom) {
    EXPECT_EQ(DescribeIdealByte(2, 3, 4), "intro byte 2");
    EXPECT_EQ(DescribeIdealByte(3, 3, 4), "loop pass 1, byte 0");
    // Offset 12 with a 3-byte intro is 9 into the loop: pass 9/4+1 = 3, byte 9%4 = 1. Passes count
    // from 1.
    EXPECT_EQ(DescribeIdealByte(12, 3, 4), "loop pass 3, byte 1");
    EXPECT_EQ(DescribeIdealByte(5, 3, 0), "past the intro, where the empty loop has nothing");
}

}  // namespace
}  // namespace simhost
