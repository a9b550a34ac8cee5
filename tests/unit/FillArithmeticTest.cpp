#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "playback/FillArithmetic.h"

namespace tornello {
namespace {

TEST(FillArithmetic, MillisecondsBecomeBytesAt88Point2PerMillisecond) {
    EXPECT_EQ(MillisecondsToBytes(2000), 176400);
    EXPECT_EQ(MillisecondsToBytes(1000), 88200);
    EXPECT_EQ(MillisecondsToBytes(50), 4410);
    EXPECT_EQ(MillisecondsToBytes(1), 88);
    for (uint32_t ms : {0u, 7u, 12345u, 999999u, 24347887u}) {
        EXPECT_EQ(MillisecondsToBytes(ms), static_cast<int32_t>(uint64_t{ms} * 882 / 10)) << ms;
    }
    // Values whose byte count does not fit are held at the largest that does.
    EXPECT_EQ(MillisecondsToBytes(0xFFFFFFFFu), MillisecondsToBytes(24347887u));
    EXPECT_GT(MillisecondsToBytes(24347887u), 0);
}

TEST(FillArithmetic, AdvanceFollowsThePositionAcrossWraps) {
    const int32_t total = 176400;
    const struct {
        int32_t cursor, played, expected;
    } cases[] = {
        {88200, 0, 88200},
        {88200, 88200, 0},        // position unchanged
        {4410, 170000, 10810},    // the position wrapped
        {5000, 180810, 590},      // the counter is past one length
        {1000, 3 * total + 500, 500},  // many plays later
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayAdvance(c.cursor, c.played, total, total), c.expected) << c.played;
    }
    EXPECT_EQ(PlayAdvance(100, 0, 0, 1000), 0);
    // A ring of 17728 bytes lasts 200.997 ms and is reported as 200 ms
    // (17640 bytes): a wrap still counts the ring's full length, so the
    // counter does not drift behind the position.
    EXPECT_EQ(PlayAdvance(88, 17700, 17640, 17728), 116);
    EXPECT_EQ(PlayAdvance(176, 17816 + 17728 * 5, 17640, 17728), 88);
    EXPECT_EQ(PlayAdvance(176, 17816, 17640, 17728), 88);
    // A source at another byte rate keeps the duration's count.
    EXPECT_EQ(PlayAdvance(88, 17600, 17640, 35280), 128);
    // Never a whole ring or more in one cycle.
    EXPECT_EQ(PlayAdvance(150000, 0, total, 4000), 3999);
}

TEST(FillArithmetic, TakeFromSourceStopsAtTheSourceEnd) {
    SourceSpan all = TakeFromSource(100, 50, 1000);
    EXPECT_EQ(all.count, 50);
    EXPECT_EQ(all.nextReadPos, 150);
    EXPECT_EQ(all.remainder, -1);

    SourceSpan exact = TakeFromSource(950, 50, 1000);
    EXPECT_EQ(exact.remainder, -1);
    EXPECT_EQ(exact.nextReadPos, 1000);

    SourceSpan over = TakeFromSource(700, 500, 1000);
    EXPECT_EQ(over.start, 700);
    EXPECT_EQ(over.count, 300);
    EXPECT_EQ(over.remainder, 200);

    // A read position past a (stale) size takes nothing.
    SourceSpan stale = TakeFromSource(2000, 10, 1000);
    EXPECT_EQ(stale.count, 0);
    EXPECT_EQ(stale.remainder, 10);
}

TEST(FillArithmetic, RingCopyWrapsAtTheEnd) {
    std::vector<uint8_t> ring(10, 0);
    std::vector<uint8_t> from(10);
    std::iota(from.begin(), from.end(), uint8_t{1});

    int32_t writePos = 6;
    RingCopy(ring.data(), 10, writePos, from.data(), 4);
    EXPECT_EQ(writePos, 10);  // equal to the length: the next write starts at 0
    RingCopy(ring.data(), 10, writePos, from.data(), 3);
    EXPECT_EQ(writePos, 3);
    EXPECT_EQ(ring, (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 1, 2, 3, 4}));

    writePos = 8;
    RingCopy(ring.data(), 10, writePos, from.data(), 5);
    EXPECT_EQ(writePos, 3);
    EXPECT_EQ(ring, (std::vector<uint8_t>{3, 4, 5, 0, 0, 0, 1, 2, 1, 2}));

    // More than a ring is cut to one ring.
    writePos = 0;
    RingCopy(ring.data(), 4, writePos, from.data(), 9);
    EXPECT_EQ(writePos, 4);
}

TEST(FillArithmetic, ThresholdIsAQuarterOfTheShorterPart) {
    EXPECT_EQ(PrimedThreshold(1000, 4000), 250);
    EXPECT_EQ(PrimedThreshold(10000, 4000), 1000);
    EXPECT_EQ(PrimedThreshold(7, 4000), 1);
}

}  // namespace
}  // namespace tornello
