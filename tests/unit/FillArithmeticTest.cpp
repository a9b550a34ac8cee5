#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

#include "playback/FillArithmetic.h"

namespace tornello {
namespace {

TEST(FillArithmetic, MillisecondsBecomeBytesAtTheSamplesOwnRate) {
    // 16-bit mono 44100 Hz, and a rate that cannot be read, count exactly
    // 88.2 bytes a millisecond: ms * 882 / 10, rounded down.
    EXPECT_EQ(BytesPerMillisecond(88200), 88.2);
    EXPECT_EQ(BytesPerMillisecond(0), 88.2);
    for (uint32_t ms : {0u, 1u, 7u, 50u, 1000u, 2000u, 12345u, 999999u, 24347887u}) {
        EXPECT_EQ(MillisecondsToBytes(ms, 88.2), static_cast<int64_t>(uint64_t{ms} * 882 / 10))
            << ms;
    }
    const struct {
        uint32_t bytesPerSecond;
        uint32_t ms;
        int64_t expected;
    } cases[] = {
        {176400, 1000, 176400}, {176400, 3, 529},  {192000, 7, 1344},
        {96000, 1001, 96096},   {44100, 3, 132},   {44100, 1, 44},
        // Past what 32 bits hold: the count still fits.
        {192000, 0xFFFFFFFFu, int64_t{0xFFFFFFFF} * 192},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MillisecondsToBytes(c.ms, BytesPerMillisecond(c.bytesPerSecond)), c.expected)
            << c.bytesPerSecond << " " << c.ms;
    }
}

TEST(FillArithmetic, AdvanceFollowsThePositionAcrossWraps) {
    const int32_t total = 176400;
    const struct {
        int64_t cursor;
        int32_t played;
        int32_t expected;
    } cases[] = {
        {88200, 0, 88200},
        {88200, 88200, 0},             // position unchanged
        {4410, 170000, 10810},         // the position wrapped
        {5000, 180810, 590},           // the counter is past one length
        {1000, 3 * total + 500, 500},  // many plays later
        {3 * total + 1000, 3 * total + 500, 500},  // a position that grows across plays
        {88100, 88200, 0},             // moved back by a rounding: no wrap
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayAdvance(c.cursor, c.played, total, total, 88.2), c.expected) << c.played;
    }
    EXPECT_EQ(PlayAdvance(100, 0, 0, 1000, 88.2), 0);
    // A ring of 17728 bytes lasts 200.997 ms, reported as 200 or 201 ms:
    // a wrap counts the ring's full length either way.
    EXPECT_EQ(PlayAdvance(88, 17700, 17640, 17728, 88.2), 116);
    EXPECT_EQ(PlayAdvance(88, 17700, 17728, 17728, 88.2), 116);
    EXPECT_EQ(PlayAdvance(88, 17700, MillisecondsToBytes(201, 88.2), 17728, 88.2), 116);
    EXPECT_EQ(PlayAdvance(176, 17816 + 17728 * 5, 17640, 17728, 88.2), 88);
    // A duration that says something else altogether is taken as it stands.
    EXPECT_EQ(PlayAdvance(88, 17600, 17640, 35280, 88.2), 128);
    // Never a whole ring or more in one cycle.
    EXPECT_EQ(PlayAdvance(150000, 0, total, 4000, 88.2), 3999);
}

// A host's play clock, modelled apart from the simulated host: a looping
// sample of `frames` frames whose duration and position are reported in
// whole milliseconds, rounded one way or another, the position inside the
// current play or since the first play began.
struct ModelClock {
    uint32_t rate;
    uint32_t blockAlign;
    uint64_t frames;
    int rounding;  // -1 down, 0 nearest, 1 up
    bool acrossPlays;

    uint32_t ToMs(uint64_t f) const {
        const uint64_t scaled = f * 1000;
        if (rounding < 0) return static_cast<uint32_t>(scaled / rate);
        if (rounding == 0) return static_cast<uint32_t>((scaled + rate / 2) / rate);
        return static_cast<uint32_t>((scaled + rate - 1) / rate);
    }
    uint32_t DurationMs() const { return ToMs(frames); }
    uint32_t PositionMs(uint64_t played) const { return ToMs(acrossPlays ? played : played % frames); }
};

// Over fifty plays of the loop, with cycles of irregular length (some of
// them late, a fifth of the loop or more), at every byte rate the module
// meets and under every way of rounding, the count never drifts from the
// bytes really played by more than the host's rounding of one position.
TEST(FillArithmetic, CountStaysWithThePlayUnderEveryClock) {
    const struct {
        uint32_t rate, blockAlign;
    } formats[] = {{44100, 2}, {44100, 4}, {48000, 4}, {48000, 2}, {22050, 2}};
    for (const auto& format : formats) {
        const double bytesPerMs = BytesPerMillisecond(format.rate * format.blockAlign);
        // Loop lengths that are not whole milliseconds.
        for (uint64_t loopFrames : {uint64_t{4454}, uint64_t{9001}, uint64_t{13337}}) {
            for (int rounding : {-1, 0, 1}) {
                for (bool acrossPlays : {false, true}) {
                    const ModelClock clock{format.rate, format.blockAlign, loopFrames, rounding,
                                           acrossPlays};
                    const int32_t ring = static_cast<int32_t>(loopFrames * format.blockAlign);
                    const int64_t total = MillisecondsToBytes(clock.DurationMs(), bytesPerMs);
                    const int64_t tolerance = 2 * OneMillisecondOfBytes(bytesPerMs) + 2;
                    uint64_t played = 0;  // frames really played
                    int32_t counted = 0;
                    for (int cycle = 0; played < 50 * loopFrames; ++cycle) {
                        const uint64_t step = cycle % 17 == 16 ? loopFrames / 5 + 7 : 1 + cycle % 97;
                        played += step;
                        const int64_t cursor =
                            MillisecondsToBytes(clock.PositionMs(played), bytesPerMs);
                        counted += PlayAdvance(cursor, counted, total, ring, bytesPerMs);
                        const int64_t truth = static_cast<int64_t>(played * format.blockAlign);
                        ASSERT_LE(std::abs(counted - truth), tolerance)
                            << format.rate << " Hz, " << format.blockAlign << " bytes a frame, loop "
                            << loopFrames << ", rounding " << rounding << ", across plays "
                            << acrossPlays << ", cycle " << cycle;
                    }
                }
            }
        }
    }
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
